// Combining through the real LibreOffice and Chromium (seconds per case; the
// suites are named Office* so ctest labels them "office").

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/convert/combine.h"
#include "pdf_engine/image/encode.h"
#include "support/engine_errors.h"
#include "support/pdf_json.h"
#include "support/scoped_env.h"
#include "support/tools.h"
#include "support/zip_fixture.h"

namespace rz::engine {
namespace {

namespace fs = std::filesystem;
using rz::test::TempDir;

// Feeds small inputs, built on the spot, to combine_files_to_pdf and judges the result from
// outside: by page count, extracted text and outline, or by the error text when an input cannot be
// converted. Inputs and output lie in the directory the fixture hands out. Each test asks
// tmp_empty last, once the combine has returned or thrown, so leftovers of a failed conversion
// count as well.
class OfficeCombine : public ::testing::Test {
 protected:
  rz::test::WatchedTmpdir watched_;
  // Bound to a directory that watched_ owns, so it must stay declared after watched_: members are
  // initialised in declaration order.
  const TempDir& dir_ = watched_.dir();
};

TEST_F(OfficeCombine, EveryKindOfInputInListOrderNamedByItsStem) {
  const std::string pdf = dir_.file("three.pdf");
  rz::test::write_file(pdf, build_text_pages_pdf({"Alpha one", "Alpha two", "Alpha three"}));
  const std::string docx = dir_.file("report.docx");
  rz::test::write_zip(docx, rz::test::docx_members({"Word body text"}));
  // Same stem as the Word file on purpose: the outline must show "report" twice, neither merged
  // nor renamed.
  const std::string xlsx = dir_.file("report.xlsx");
  rz::test::write_zip(xlsx, rz::test::xlsx_members({"Sheet cell text"}));
  const std::string png = dir_.file("pic.png");
  rz::test::write_file(png, encode_png({8, 8, PixelLayout::Rgb, std::vector<std::uint8_t>(8 * 8 * 3, 30)}));
  // "#" would end the path of an unescaped file address.
  const std::string html = dir_.file("page #1.html");
  rz::test::write_file(html, std::string("<html><head><style>p.note { color: rgb(1, 2, 3); }</style></head>"
                                         "<body><p class=\"note\">Printed by the browser</p></body></html>"));
  const std::string txt = dir_.file("notes.txt");
  rz::test::write_file(txt, std::string("Plain notes text\n"));
  const std::string out = dir_.file("combined.pdf");

  const std::uint32_t pages = combine_files_to_pdf({pdf, docx, xlsx, png, html, txt}, out);
  // Three text pages plus one page for each of the other five inputs.
  EXPECT_EQ(pages, 8u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  const std::string text = rz::test::pdftotext(out);
  // Each search starts where the last part was found, so a part that comes too early fails. The
  // picture has no text; only the outline shows its place.
  std::size_t at = 0;
  for (const char* part :
       {"Alpha one", "Alpha three", "Word body text", "Sheet cell text", "Printed by the browser", "Plain notes text"}) {
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " in order in:\n" << text;
    at = found;
  }
  // Printed without the style sheet's text, the date or the file's address.
  EXPECT_EQ(text.find("color"), std::string::npos) << text;
  EXPECT_EQ(text.find("file:"), std::string::npos) << text;
  EXPECT_EQ(text.find("page #1"), std::string::npos) << text;
  // An entry points at its input's first page: "three" fills pages 1 to 3, so the first "report"
  // starts at 4.
  EXPECT_EQ(rz::test::PdfJson(out).outline(),
            (std::vector<std::pair<std::string, int>>{
                {"three", 1}, {"report", 4}, {"report", 5}, {"pic", 6}, {"page #1", 7}, {"notes", 8}}));
  EXPECT_TRUE(watched_.tmp_empty());
}

TEST_F(OfficeCombine, WhatLibreOfficeCannotLoadIsNamedWithItsOwnWords) {
  // Looks like a Word 97 file, but nothing inside is.
  const std::string doc = dir_.file("broken.doc");
  rz::test::write_file(doc, rz::test::compound_file({"Nothing"}));
  const std::string out = dir_.file("combined.pdf");
  EXPECT_EQ(rz::test::engine_error_of([&] { combine_files_to_pdf({doc}, out); }),
            "Invalid operation: Failed to convert 'broken.doc': Invalid operation: LibreOffice could not convert the "
            "file: Error: source file could not be loaded");
  // A failed combine must not leave an output file behind.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(watched_.tmp_empty());
}

}  // namespace
}  // namespace rz::engine
