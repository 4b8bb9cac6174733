/*
 * Runs the export record readers on JSON text and checks both the values they give and the exact
 * wording of their errors. Accepted input goes through read_ok and refused input through
 * read_error_of, where an empty expected error means the read succeeded. Both helpers parse the
 * text before the reader sees it, so the tables hold well-formed JSON that breaks a record's
 * rules. Readers of a single record and readers of a list are passed to the helpers in the same
 * way.
 */
#include <gtest/gtest.h>

#include "payload/records/export_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

TEST(ExportPagePayloadReader, PixelSizesAreU32) {
  const auto p =
      read_ok(read_export_page_payload, R"({"text":"","imageDataUrl":"d","widthPx":1240,"heightPx":0})");
  EXPECT_EQ(p.width_px, 1240u);
  // Zero is a value like any other: heightPx 0 must not be taken for an absent field.
  EXPECT_EQ(p.height_px, 0u);
  // The written form decides the type, so 1240.0 is refused although it is whole. A negative
  // integer, or 4294967296, one past the largest u32, is the right type with an invalid value,
  // hence the other wording.
  const ErrorCase cases[] = {
      {R"({"text":"","widthPx":1240.0})", "invalid type: floating point `1240.0`, expected u32"},
      {R"({"text":"","widthPx":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"text":"","heightPx":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"text":"","widthPx":"1240"})", R"(invalid type: string "1240", expected u32)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_export_page_payload, c.json), c.error) << c.json;
  // One bad element fails the whole list.
  EXPECT_EQ(read_error_of(read_export_page_payloads,
                          R"([{"text":"a"},{"text":"b"},{"text":"c"},{"imageDataUrl":"d"}])"),
            "missing field `text`");
}

TEST(ZipImageEntryReader, ErrorTexts) {
  // An unknown key is no error, the first missing field is the one named, and a short array is
  // reported by its length once its elements have read well.
  const ErrorCase cases[] = {
      {R"({"fileName":"p1.png","dataUrl":"d","extra":1})", ""},
      {R"({"fileName":"p1.png"})", "missing field `dataUrl`"},
      {R"({})", "missing field `fileName`"},
      {R"(["a"])", "invalid length 1, expected struct ZipImageEntry with 2 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_zip_image_entry, c.json), c.error) << c.json;
}

TEST(XlsxSheetInputReader, RowsAreListsOfStrings) {
  const auto s = read_ok(read_xlsx_sheet_input, R"({"name":"S","rows":[["5"],[],["a","b"]]})");
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[0][0], "5");
  // An empty row stays in place as a row, so later rows keep their index.
  EXPECT_TRUE(s.rows[1].empty());
  EXPECT_TRUE(read_ok(read_xlsx_sheet_input, R"({"name":"S","rows":[]})").rows.empty());
  // Cells are not converted: the number 5 is refused where "5" is accepted. A row given as a bare
  // string is refused too, with the first such row in the message.
  const ErrorCase cases[] = {
      {R"({"name":"S","rows":[[5]]})", "invalid type: integer `5`, expected a string"},
      {R"({"name":"S"})", "missing field `rows`"},
      {R"({"name":"S","rows":["a","b"]})", R"(invalid type: string "a", expected a sequence)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_xlsx_sheet_input, c.json), c.error) << c.json;
  // The list reader does not take a lone object as a list of one.
  EXPECT_EQ(read_error_of(read_xlsx_sheet_inputs, R"({"name":"S","rows":[]})"),
            "invalid type: map, expected a sequence");
}

TEST(PptxSlideInputReader, BodyLinesAbsentDiffersFromEmptyAndNullIsRefused) {
  const auto bare = read_ok(read_pptx_slide_input, R"({"widthPt":960,"heightPt":540})");
  EXPECT_EQ(bare.width_pt, 960.0f);
  EXPECT_FALSE(bare.jpeg_data_url || bare.title || bare.body_lines);
  const auto empty = read_ok(read_pptx_slide_input, R"({"widthPt":1,"heightPt":1,"bodyLines":[]})");
  // Absent and empty lists must stay apart, so the optional is checked before it is dereferenced.
  ASSERT_TRUE(empty.body_lines);
  EXPECT_TRUE(empty.body_lines->empty());
  // The array form is positional: the null in third place stands for the absent jpegDataUrl, and
  // "T" in fourth place is the title.
  const auto array = read_ok(read_pptx_slide_input, R"([960,540,null,"T",["a","b"]])");
  EXPECT_EQ(array.title, "T");
  EXPECT_EQ(array.body_lines->size(), 2u);

  // Unlike the null in third place above, a null bodyLines is refused in both forms. The array
  // form cannot leave it out either, since four elements are one too few.
  const ErrorCase cases[] = {
      {R"({"widthPt":1})", "missing field `heightPt`"},
      {R"({})", "missing field `widthPt`"},
      {R"({"widthPt":1,"heightPt":1,"bodyLines":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"widthPt":1,"heightPt":1,"bodyLines":null})", "invalid type: null, expected a sequence"},
      {R"([960,540,null,"T",null])", "invalid type: null, expected a sequence"},
      {R"([960,540,null,"T"])", "invalid length 4, expected struct PptxSlideInput with 5 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_pptx_slide_input, c.json), c.error) << c.json;
  EXPECT_EQ(read_error_of(read_pptx_slide_inputs, R"(["slide"])"),
            R"(invalid type: string "slide", expected struct PptxSlideInput)");
}

}  // namespace
}  // namespace rz::payload
