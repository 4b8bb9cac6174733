/*
 * Checks the reading of structured DOCX input from JSON: a document holds pages, pages hold
 * blocks, and a block is a heading, paragraph, table or image. Document and page levels go through
 * read_structured_docx_input, while blocks and their text runs are tested through read_docx_block.
 * Accepted input is checked by its fields, refused input by its full error text. Records may come
 * as objects with named keys or as arrays by position, and the two forms differ in what may be
 * left out.
 */
#include <gtest/gtest.h>

#include "payload/records/docx_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

TEST(DocxReader, DocumentAndPageForms) {
  EXPECT_TRUE(read_ok(read_structured_docx_input, R"({"pages":[]})").pages.empty());
  // The outer array is the document in array form, and its single element is the empty pages list.
  // A bare [] is a document with no elements and is refused below.
  EXPECT_TRUE(read_ok(read_structured_docx_input, "[[]]").pages.empty());
  // The forms can be mixed across levels: here the document is an object and its page an array of
  // width, height and blocks.
  const auto doc = read_ok(read_structured_docx_input, R"({"pages":[[612,792.5,[]]]})");
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].width_pt, 612.0f);
  EXPECT_EQ(doc.pages[0].height_pt, 792.5f);

  // An array must match the field count: a page of 2 elements is too short, one of 4 too long. A
  // required number does not accept null, though an option does.
  const ErrorCase cases[] = {
      {"[]", "invalid length 0, expected struct StructuredDocxInput with 1 element"},
      {"[[],1]", "invalid length 2, expected fewer elements in array"},
      {"{}", "missing field `pages`"},
      {R"({"pages":[[612,792]]})", "invalid length 2, expected struct DocxPageInput with 3 elements"},
      {R"({"pages":[[612,792,[],1]]})", "invalid length 4, expected fewer elements in array"},
      {R"({"pages":[{"widthPt":null,"heightPt":1,"blocks":[]}]})", "invalid type: null, expected f32"},
      {R"({"pages":[{"widthPt":"1","heightPt":1,"blocks":[]}]})",
       R"(invalid type: string "1", expected f32)"},
      {R"({"pages":[{"widthPt":1,"blocks":[]}]})", "missing field `heightPt`"},
      {R"({"pages":[7]})", "invalid type: integer `7`, expected struct DocxPageInput"},
      {"true", "invalid type: boolean `true`, expected struct StructuredDocxInput"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_structured_docx_input, c.json), c.error) << c.json;
}

TEST(DocxReader, BlocksOfEveryKind) {
  // std::get throws if the block holds another type, so these calls also check that the tag chose
  // the right one. After the tag come level, text and three options, with null holding the place
  // of each unused option.
  const auto heading =
      std::get<DocxHeading>(read_ok(read_docx_block, R"(["heading",1,"Title",null,null,null])"));
  EXPECT_EQ(heading.level, 1);
  EXPECT_EQ(heading.text, "Title");
  EXPECT_FALSE(heading.font_size || heading.font_family || heading.align);

  // rows belongs to tables, where a string would be refused; a paragraph skips it without judging
  // its type, just like the unknown zzz.
  const auto paragraph = std::get<DocxParagraph>(
      read_ok(read_docx_block, R"({"kind":"paragraph","runs":[],"zzz":1,"rows":"ignored","align":null})"));
  EXPECT_TRUE(paragraph.runs.empty());
  EXPECT_FALSE(paragraph.align || paragraph.space_after_pt || paragraph.indent_pt || paragraph.is_bullet);

  // kind stands among the other keys, so the tag must be found wherever it is before the rest can
  // be read as paragraph fields. The second run is positional: text, font family, font size and
  // bold, then two more places.
  const auto rich = std::get<DocxParagraph>(
      read_ok(read_docx_block,
              R"({"align":"left","isBullet":true,"kind":"paragraph","indentPt":-3,"spaceAfterPt":6,
          "runs":[{"text":"a","bold":null,"color":"#123456"},["b","Arial",11,true,false,null]]})"));
  ASSERT_EQ(rich.runs.size(), 2u);
  EXPECT_EQ(rich.runs[0].text, "a");
  // null leaves the option empty rather than setting it to false.
  EXPECT_FALSE(rich.runs[0].bold);
  EXPECT_EQ(rich.runs[0].color, "#123456");
  EXPECT_EQ(rich.runs[1].font_family, "Arial");
  EXPECT_EQ(rich.runs[1].font_size, 11.0f);
  EXPECT_EQ(rich.runs[1].bold, true);
  EXPECT_EQ(rich.indent_pt, -3.0f);
  EXPECT_EQ(rich.is_bullet, true);

  // Rows need not have the same length: the first has one cell, the second two.
  const auto table = std::get<DocxTable>(read_ok(
      read_docx_block, R"({"kind":"table","rows":[["a"],["b","c"]],"colWidthsPct":[],"hasHeader":true})"));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1][1], "c");
  // An empty array gives a list that is present, while null, checked next, gives none.
  ASSERT_TRUE(table.col_widths_pct);
  EXPECT_TRUE(table.col_widths_pct->empty());
  EXPECT_FALSE(
      std::get<DocxTable>(read_ok(read_docx_block, R"({"kind":"table","rows":[],"colWidthsPct":null})"))
          .col_widths_pct);

  const auto image = std::get<DocxImage>(
      read_ok(read_docx_block, R"({"kind":"image","jpegDataUrl":"d","widthPt":10,"heightPt":2.5})"));
  EXPECT_EQ(image.jpeg_data_url, "d");
  EXPECT_EQ(image.height_pt, 2.5f);
}

TEST(DocxReader, BlockErrorTexts) {
  // As with annotations, a wrong type is reported before a missing key: the heading with text 5
  // also lacks level. For a u8, 2.0 is a wrong type although it is whole, while 256 and -1 are
  // integers outside 0 to 255 and give "invalid value". The array form cannot drop trailing
  // options: ["heading",1,"Title"] has 2 of the 5 elements. Surplus elements are worded
  // differently here than for pages: "expected 3 elements in sequence", not "expected fewer
  // elements in array".
  const ErrorCase cases[] = {
      // The tag is judged first, whatever the other entries hold.
      {R"({"level":1,"text":"T"})", "missing field `kind`"},
      {R"({"kind":"Heading","level":1,"text":"T"})",
       "unknown variant `Heading`, expected one of `heading`, `paragraph`, `table`, `image`"},
      {R"({"kind":1})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":null,"align":5})", "invalid type: null, expected variant identifier"},
      {R"("heading")", R"(invalid type: string "heading", expected internally tagged enum DocxBlock)"},
      {"3", "invalid type: integer `3`, expected internally tagged enum DocxBlock"},
      {"[]", "missing field `kind`"},
      {"[1,2]", "invalid type: integer `1`, expected variant identifier"},
      // Variant fields.
      {R"({"kind":"heading","text":"T"})", "missing field `level`"},
      {R"({"kind":"heading"})", "missing field `level`"},
      {R"({"kind":"heading","text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":"heading","level":2.0,"text":"T"})", "invalid type: floating point `2.0`, expected u8"},
      {R"({"kind":"heading","level":256,"text":"T"})", "invalid value: integer `256`, expected u8"},
      {R"({"kind":"heading","level":-1,"text":"T"})", "invalid value: integer `-1`, expected u8"},
      {R"({"kind":"heading","level":0,"text":"T"})", ""},
      {R"({"kind":"heading","level":255,"text":"T","runs":"x"})", ""},
      {R"({"kind":"paragraph"})", "missing field `runs`"},
      {R"({"kind":"table"})", "missing field `rows`"},
      {R"({"kind":"image","widthPt":1,"heightPt":1})", "missing field `jpegDataUrl`"},
      {R"({"kind":"image","jpegDataUrl":"d"})", "missing field `widthPt`"},
      {R"({"kind":"table","rows":[],"colWidthsPct":[5,null]})", "invalid type: null, expected f32"},
      {R"({"kind":"table","rows":[["a",null]]})", "invalid type: null, expected a string"},
      {R"({"kind":"table","rows":["a"]})", R"(invalid type: string "a", expected a sequence)"},
      // Array form: counts are of the elements after the tag.
      {R"(["heading",1,"Title"])",
       "invalid length 2, expected struct variant DocxBlock::Heading with 5 elements"},
      {R"(["image","d",1,2,3])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["image","d","w",2,3])", R"(invalid type: string "w", expected f32)"},
      {R"(["paragraph"])", "invalid length 0, expected struct variant DocxBlock::Paragraph with 5 elements"},
      {R"(["table",[]])", "invalid length 1, expected struct variant DocxBlock::Table with 3 elements"},
      {R"(["table",[],null,null])", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the JSON is added to the message to show
  // which case failed.
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_docx_block, c.json), c.error) << c.json;
}

TEST(DocxReader, RunErrorTexts) {
  // Runs are reached through a block, so each case is wrapped in an otherwise valid paragraph: 5
  // becomes {"kind":"paragraph","runs":[5]}, and the error can only come from the run.
  const auto paragraph = [](const std::string& run) {
    return R"({"kind":"paragraph","runs":[)" + run + "]}";
  };
  // An array run needs all six places, so ["a"] is too short, while an object run may leave
  // options out but not text.
  const ErrorCase cases[] = {
      {R"(["a"])", "invalid length 1, expected struct DocxTextRun with 6 elements"},
      {R"(["a",null,null,null,null,null,null])", "invalid length 7, expected 6 elements in sequence"},
      {"5", "invalid type: integer `5`, expected struct DocxTextRun"},
      {R"({"bold":true})", "missing field `text`"},
      {R"({"text":"a","bold":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"text":"a","bold":null})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_docx_block, paragraph(c.json)), c.error) << c.json;
}

}  // namespace
}  // namespace rz::payload
