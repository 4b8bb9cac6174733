/*
 * Checks how watermarks are drawn, first on the content stream text alone and then on whole files.
 * The content tests compare the operators returned for a given box and rotation, so position,
 * clamping and escaping show up as exact numbers. The file tests write a small PDF into a
 * temporary folder, stamp it and read it back with qpdf, poppler or the engine's own loader. They
 * share one options builder and one reader of each page's graphics states, whose names and alphas
 * reveal how often a page was stamped and whether earlier stamps survived.
 */
#include "pdf_engine/document/watermark.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::payload::WatermarkOptions;
using rz::pdf::PdfObject;
using rz::test::RawPdf;
using rz::test::TempDir;

// pdftotext reads slanted text letter by letter, so the tests that read the
// text back draw it level.
WatermarkOptions watermark(std::string text, float size = 48, float opacity = 0.3f, float angle = 45,
                           std::optional<std::string> range = std::nullopt) {
  // Filled by position, so the order must follow the fields of WatermarkOptions. The fixed red is
  // what appears as "1.000 0.000 0.000 rg" in the expected content below.
  return {std::move(text), size, opacity, angle, "#ff0000", std::move(range)};
}

// The page's graphics-state names with their fill alpha.
std::map<std::string, double> states_of(const std::string& path, int page) {
  auto doc = load_document_file(path);
  // Callers pass pages counted from 1, as pdftotext does, while the page list counts from 0.
  const PdfObject states =
      doc.pages().at(static_cast<std::size_t>(page - 1)).get("Resources").get("ExtGState");
  std::map<std::string, double> result;
  for (const auto& key : states.keys()) result[key] = states.get(key).get("ca").number_value();
  return result;
}

TEST(WatermarkContent, CentresTheRotatedTextOnTheCropBox) {
  // Half the text width is estimated as 0.26 of the font size per character: 6 * 48 * 0.26 =
  // 74.88. Going back that far from the centre (297.5, 421) along the 45 degree baseline takes
  // 74.88 * 0.7071 = 52.95 off both coordinates, giving 244.55 368.05.
  EXPECT_EQ(
      watermark_content("QuorvaWM", watermark("SAMPLE"), {0, 0, 595, 842}, 0),
      "q /QuorvaWM gs 1.000 0.000 0.000 rg BT /QuorvaF1 48.0 Tf 0.7071 0.7071 -0.7071 0.7071 244.55 368.05 "
      "Tm (SAMPLE) Tj ET Q\n");
  // Empty text has no width, so it starts exactly at the centre of a box that does not begin at
  // the origin: (100 + 300) / 2 and (100 + 500) / 2. The "-0.0000" is the negated sine of angle 0
  // and belongs to the exact string compared.
  EXPECT_EQ(
      watermark_content("QuorvaWM2", watermark("", 48, 1, 0), {100, 100, 300, 500}, 0),
      "q /QuorvaWM2 gs 1.000 0.000 0.000 rg BT /QuorvaF1 48.0 Tf 1.0000 0.0000 -0.0000 1.0000 200.00 300.00 "
      "Tm () Tj ET Q\n");
}

TEST(WatermarkContent, ClampsTheFontSizeAndCountsCharactersNotBytes) {
  const auto small = watermark_content("QuorvaWM", watermark("x", 4, 1, 0), {0, 0, 100, 100}, 0);
  EXPECT_NE(small.find("/QuorvaF1 10.0 Tf"), std::string::npos) << small;
  const auto large = watermark_content("QuorvaWM", watermark("x", 500, 1, 0), {0, 0, 100, 100}, 0);
  EXPECT_NE(large.find("/QuorvaF1 140.0 Tf"), std::string::npos) << large;
  // Two characters at 10 pt: half width 5.2, whatever their encoded length.
  const auto wide = watermark_content("QuorvaWM", watermark("é(", 10, 1, 0), {0, 0, 100, 100}, 0);
  // 50 - 2 * 10 * 0.26 = 44.80. The é is two bytes in UTF-8 but one WinAnsi byte, written as octal
  // 351, and the parenthesis is escaped so that it does not unbalance the string.
  EXPECT_NE(wide.find("44.80 50.00 Tm (\\351\\() Tj"), std::string::npos) << wide;
  EXPECT_EQ(clamped_watermark_opacity(0), 0.05f);
  EXPECT_EQ(clamped_watermark_opacity(3), 1.0f);
}

TEST(Watermark, StampsTheSelectedPagesWithAFreshStateEachTime) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(3).bytes());
  // A page listed twice is stamped twice and counted twice, so the result is 3 for two distinct
  // pages. The blanks around the list are ignored.
  EXPECT_EQ(add_watermark_file(in, out, watermark("CONFIDENTIAL", 48, 0.3f, 0, " 1,1,3 ")), 3u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_NE(rz::test::pdftotext(out, 1).find("CONFIDENTIAL"), std::string::npos);
  EXPECT_EQ(rz::test::pdftotext(out, 2).find("CONFIDENTIAL"), std::string::npos);
  EXPECT_NE(rz::test::pdftotext(out, 3).find("CONFIDENTIAL"), std::string::npos);
  EXPECT_NE(rz::test::pdftotext(out, 2).find("Page 2"), std::string::npos);
  // Alphas are compared exactly as doubles. They match because the file holds the short decimal
  // 0.3; the float 0.3f widened to double would differ.
  EXPECT_EQ(states_of(out, 1), (std::map<std::string, double>{{"QuorvaWM", 0.3}, {"QuorvaWM2", 0.3}}));
  EXPECT_EQ(states_of(out, 3).size(), 1u);
}

TEST(Watermark, AbsentOrBlankRangeStampsEveryPage) {
  for (const std::optional<std::string>& range :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("   ")}) {
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(4).bytes());
    EXPECT_EQ(add_watermark_file(in, out, watermark("DRAFT", 48, 0.3f, 0, range)), 4u);
    EXPECT_NE(rz::test::pdftotext(out, 4).find("DRAFT"), std::string::npos);
  }
}

TEST(Watermark, ASecondRunLeavesTheFirstWatermarksOpacityAlone) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), once = dir.file("once.pdf"), twice = dir.file("twice.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(1).bytes());
  add_watermark_file(in, once, watermark("FIRST", 48, 0.2f, 0));
  add_watermark_file(once, twice, watermark("SECOND", 20, 0.9f, 0));
  // Reusing the name QuorvaWM in the second run would redefine the state the first text refers to
  // and turn its 0.2 into 0.9.
  EXPECT_EQ(states_of(twice, 1), (std::map<std::string, double>{{"QuorvaWM", 0.2}, {"QuorvaWM2", 0.9}}));
  const auto text = rz::test::pdftotext(twice);
  EXPECT_NE(text.find("FIRST"), std::string::npos);
  EXPECT_NE(text.find("SECOND"), std::string::npos);
}

TEST(Watermark, SharedGraphicsStatesAreCopiedNotChanged) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Resources << /ExtGState 5 0 R >> >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Resources << /ExtGState 5 0 R >> >>");
  pdf.object(5, "<< /GS0 6 0 R >>");
  pdf.object(6, "<< /Type /ExtGState /ca 0.5 >>");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, pdf.bytes());
  // Both pages refer to the same ExtGState dictionary, object 5. Adding the new name to it in
  // place would make it appear on page 2 as well, which the last check rules out.
  EXPECT_EQ(add_watermark_file(in, out, watermark("X", 48, 0.4f, 0, "1")), 1u);
  EXPECT_EQ(states_of(out, 1), (std::map<std::string, double>{{"GS0", 0.5}, {"QuorvaWM", 0.4}}));
  EXPECT_EQ(states_of(out, 2), (std::map<std::string, double>{{"GS0", 0.5}}));
}

TEST(Watermark, RotatedPageShowsTheAngleAsTheUserSeesIt) {
  // Angle 0 on a page shown turned by 90: the text must read horizontally.
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 600] /Rotate 90 >>");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, pdf.bytes());
  add_watermark_file(in, out, watermark("Level", 40, 0.5f, 0));
  const auto bbox = rz::test::run_program({"pdftotext", "-bbox", out, "-"}).out;
  const auto at = bbox.find("<word ");
  ASSERT_NE(at, std::string::npos) << bbox;
  double x0, y0, x1, y1;
  // All four numbers must be read before the checks below use them, since the variables start
  // uninitialised.
  ASSERT_EQ(std::sscanf(bbox.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0,
                        &y0, &x1, &y1),
            4);
  // Without allowing for /Rotate the word would run vertically on the page as shown, and its box
  // would be taller than wide.
  EXPECT_GT(x1 - x0, 2 * (y1 - y0)) << bbox;
  // Centred on the page as shown (600 wide, 400 high).
  EXPECT_NEAR((x0 + x1) / 2, 300, 20);
  EXPECT_NEAR((y0 + y1) / 2, 200, 30);
}

// Text Helvetica cannot show comes out as typed (not as "?"), centred by its
// real width; Western text stays in Helvetica without an embedded font.
TEST(Watermark, TextInAnyScriptReadsBackAsTypedAndCentred) {
  struct Case {
    std::string text;
    bool embeds;
    double slack;  // Helvetica's width is estimated from the character count
  };
  const Case cases[] = {
      {"Секретно Ёж", true, 2},
      {"Εμπιστευτικό", true, 2},
      {"机密草稿", true, 2},
      {"Brouillon été", false, 30},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
    // Twice over the same page: the second run names its own font beside the first's.
    EXPECT_EQ(add_watermark_file(in, out, watermark(c.text, 40, 0.5f, 0, "2")), 1u);
    // Input and output are the same path here, so this also covers stamping a file in place.
    EXPECT_EQ(add_watermark_file(out, out, watermark(c.text, 40, 0.5f, 0, "2")), 1u);
    EXPECT_TRUE(rz::test::qpdf_check(out)) << c.text;
    const auto text = rz::test::pdftotext(out, 2);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    EXPECT_EQ(rz::test::pdftotext(out, 1).find(c.text), std::string::npos);
    const auto fonts = rz::test::run_program({"pdffonts", out}).out;
    // Checked both ways: the first three texts must bring an embedded face, and the French one
    // must not.
    EXPECT_EQ(fonts.find("CID TrueType") != std::string::npos, c.embeds) << fonts;

    const auto box = rz::test::run_program({"pdftotext", "-f", "2", "-l", "2", "-bbox", out, "-"}).out;
    double left = 1e9, right = 0;
    for (auto at = box.find("<word "); at != std::string::npos; at = box.find("<word ", at + 1)) {
      double x0, y0, x1, y1;
      std::sscanf(box.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1, &y1);
      // Only words in the middle band count, which keeps the page's own text out. A text of
      // several words gives several boxes, so the outermost edges are collected. If nothing
      // matched, the starting values would put the midpoint near 5e8 and fail the check.
      if (y0 > 300 && y1 < 500) left = std::min(left, x0), right = std::max(right, x1);
    }
    EXPECT_NEAR((left + right) / 2, 297.5, c.slack) << c.text << box;
  }
}

TEST(Watermark, BadRangeWritesNothing) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
  try {
    add_watermark_file(in, out, watermark("X", 48, 0.3f, 45, "5"));
    // Reached only if page 5 of a two-page file is accepted; FAIL() then ends the test at once.
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::InvalidOperation);
  }
  // The range has to be rejected before the output is created, so a failed call leaves no file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace rz::engine
