// The text of Office packages for the text-only fallback.

#include "pdf_engine/convert/office_text.h"

#include <gtest/gtest.h>

#include "support/engine_errors.h"
#include "support/tools.h"
#include "support/zip_fixture.h"

namespace rz::engine {
namespace {

using rz::test::engine_error_of;
using rz::test::TempDir;
using rz::test::write_zip;

TEST(PackageText, MarkupBecomesLinesCellsAndDecodedText) {
  struct Case {
    std::string markup;
    std::string plain;
  };
  const Case cases[] = {
      {"<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p><w:r><w:t>Two</w:t></w:r></w:p>", "One\nTwo\n"},
      // A cell ends with the separator; a paragraph closing inside it first.
      {"<w:tc><w:p><w:t>A</w:t></w:p></w:tc><w:tc><w:p><w:t>B</w:t></w:p></w:tc>", "A\n  |  B\n  |  "},
      {"<tr><td>x</td><TH>y</TH></tr>", "x  |  y  |  \n"},
      // Prefix tests: w:pPr closes a line too; w:br, w:tab, si and t add nothing.
      {"<w:p><w:pPr></w:pPr><w:t>a</w:t><w:br/><w:tab/><w:t>b</w:t></w:p>", "\nab\n"},
      {"<si><t>s1</t></si><si><t>s2</t></si>", "s1s2"},
      {"line<br>next<BR/>end</DIV>x</li>", "line\nnext\nend\nx\n"},
      {"<a:p><a:r><a:t>slide</a:t></a:r></a:p>", "slide\n"},
      // Entities in one pass: what one yields is not read again.
      {"&amp;amp; &lt;b&gt; &quot;q&quot; &apos;a&apos; x&nbsp;y &#65; &copy; & alone", "&amp; <b> \"q\" 'a' x y &#65; &copy; & alone"},
      // A ">" in running text is dropped (and judges the last tag again).
      {"<p>a</p>b > c", "a\nb \n c"},
      {"", ""},
      {"no tags at all", "no tags at all"},
      {"<unclosed tag text", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_xml_entities(c.markup), c.plain) << c.markup;
}

TEST(PackageText, SlidePartsSortByTheirNumber) {
  EXPECT_EQ(slide_part_number("ppt/slides/slide7.xml"), 7u);
  EXPECT_EQ(slide_part_number("ppt/slides/slide+12.xml"), 12u);
  EXPECT_EQ(slide_part_number("ppt/slides/slideslide3.xml"), 4294967295u);
  EXPECT_EQ(slide_part_number("ppt/slides/slideX.xml"), 4294967295u);
  EXPECT_EQ(slide_part_number("ppt/slides/slide.xml"), 4294967295u);
  EXPECT_EQ(slide_part_number("ppt/slides/slide99999999999.xml"), 4294967295u);
  EXPECT_TRUE(compare_slide_part_names("ppt/slides/slide2.xml", "ppt/slides/slide10.xml"));
  EXPECT_FALSE(compare_slide_part_names("ppt/slides/slideX.xml", "ppt/slides/slide10.xml"));
}

TEST(PackageText, PackagesGiveTheirTextPages) {
  TempDir dir;
  const auto slide = [](const std::string& text) { return "<p:sld><a:p><a:t>" + text + "</a:t></a:p></p:sld>"; };

  const std::string docx = dir.file("report.docx");
  write_zip(docx, rz::test::docx_members({"First & foremost", "Second"}));
  // The line feed after the XML declaration is text outside tags.
  EXPECT_EQ(read_office_text(docx, "docx"), (std::vector<std::string>{"\nFirst & foremost\nSecond"}));

  // A text part without text still gives what pagination makes of it.
  const std::string empty_docx = dir.file("empty.docx");
  write_zip(empty_docx, {{"word/document.xml", "<w:document><w:body/></w:document>"}});
  EXPECT_EQ(read_office_text(empty_docx, "docx"), (std::vector<std::string>{""}));

  const std::string xlsx = dir.file("book.xlsx");
  write_zip(xlsx, rz::test::xlsx_members({"Cell one", "Cell two"}));
  EXPECT_EQ(read_office_text(xlsx, "xlsx"), (std::vector<std::string>{"\nCell oneCell two"}));
  // Numbers only: no shared strings, so the file's name stands for it.
  const std::string numbers = dir.file("numbers.xlsx");
  write_zip(numbers, {{"xl/workbook.xml", "<workbook/>"}});
  EXPECT_EQ(read_office_text(numbers, "xlsx"), (std::vector<std::string>{"Converted file: numbers.xlsx"}));

  // Slides in number order whatever the archive order; blank slides and
  // other parts give nothing; unnumbered slides come last.
  const std::string pptx = dir.file("deck.pptx");
  write_zip(pptx, {{"ppt/slides/slide10.xml", slide("ten")},
                   {"ppt/slides/slideX.xml", slide("unnumbered")},
                   {"ppt/slides/slide2.xml", slide("two")},
                   {"ppt/slides/slide3.xml", slide(" \n ")},
                   {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"},
                   {"ppt/slideLayouts/slideLayout1.xml", slide("layout")},
                   {"ppt/slides/slide1.xml", slide("one")}});
  EXPECT_EQ(read_office_text(pptx, "pptx"), (std::vector<std::string>{"one", "two", "ten", "unnumbered"}));
  const std::string blank = dir.file("blank.pptx");
  write_zip(blank, {{"ppt/slides/slide1.xml", slide("   ")}});
  EXPECT_EQ(read_office_text(blank, "pptx"), (std::vector<std::string>{"Converted file: blank.pptx"}));
  // A kind of its own reads nothing.
  EXPECT_EQ(read_office_text(docx, "odt"), (std::vector<std::string>{"Converted file: report.docx"}));
}

TEST(PackageText, UnreadablePackagesAreErrors) {
  TempDir dir;
  rz::test::write_file(dir.file("plain.docx"), std::string("not a zip at all"));
  EXPECT_EQ(engine_error_of([&] { read_office_text(dir.file("plain.docx"), "docx"); }),
            "ZIP/DOCX archive error: Not a zip archive");
  EXPECT_EQ(engine_error_of([&] { read_office_text(dir.file("missing.docx"), "docx"); }),
            "I/O error: No such file or directory (os error 2)");
  write_zip(dir.file("latin1.docx"), {{"word/document.xml", "<w:t>caf\xE9</w:t>"}});
  EXPECT_EQ(engine_error_of([&] { read_office_text(dir.file("latin1.docx"), "docx"); }),
            "I/O error: stream did not contain valid UTF-8");
}

TEST(PackageText, PartsAreCappedTogetherWhileReading) {
  TempDir dir;
  // Two slides of 70 MiB each: either alone fits, together they do not. The
  // archive itself is small, so only counting while reading can catch it.
  const std::string big(std::size_t{70} << 20, ' ');
  const std::string pptx = dir.file("bomb.pptx");
  write_zip(pptx, {{"ppt/slides/slide1.xml", "<a:t>x</a:t>" + big}, {"ppt/slides/slide2.xml", big}});
  EXPECT_LT(rz::test::read_file(pptx).size(), std::size_t{1} << 20);
  EXPECT_EQ(engine_error_of([&] { read_office_text(pptx, "pptx"); }),
            "ZIP/DOCX archive error: ppt/slides/slide2.xml is larger than 128 MiB");
}

}  // namespace
}  // namespace rz::engine
