/*
 * Checks that cropping moves the edges of the chosen pages inward, starting from the crop box in
 * force and following the page as it is seen. Margins are passed as left, right, top, bottom,
 * while boxes are written as left, bottom, right, top. Each test writes a small PDF to a temporary
 * folder or names a missing one, runs the crop and reads back the boxes, the text or the error.
 * Failing calls must leave no output file behind where that is checked.
 */
#include "pdf_engine/document/crop.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "pdf_engine/core/engine_error.h"
#include "support/engine_errors.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::RawPdf;
using rz::test::TempDir;
using Box = std::array<double, 4>;

// The boxes poppler reads for page `page`.
Box box_of(const std::string& path, int page, const std::string& which) {
  const auto r = rz::test::run_program(
      {"pdfinfo", "-box", "-f", std::to_string(page), "-l", std::to_string(page), path});
  const auto at = r.out.find(which + ":");
  // Stays at -1 throughout when pdfinfo prints no such box, so a missing box cannot be mistaken
  // for an expected one.
  Box box{-1, -1, -1, -1};
  if (at == std::string::npos) return box;
  // Skips the name and its colon, leaving the four numbers for the stream to read.
  std::istringstream in(r.out.substr(at + which.size() + 1));
  in >> box[0] >> box[1] >> box[2] >> box[3];
  return box;
}

TEST(Crop, MovesTheEdgesOfTheSelectedPagesInward) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(3, 595, 842).bytes());
  EXPECT_EQ(crop_pages_file(in, out, 10, 20, 30, 40, "  2-3 "), 2u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_EQ(box_of(out, 1, "CropBox"), (Box{0, 0, 595, 842}));
  // Left 0 + 10, bottom 0 + 40, right 595 - 20 and top 842 - 30. The spaces around the range are
  // ignored, page 1 is untouched, and the media box keeps its size.
  EXPECT_EQ(box_of(out, 2, "CropBox"), (Box{10, 40, 575, 812}));
  EXPECT_EQ(box_of(out, 3, "CropBox"), (Box{10, 40, 575, 812}));
  EXPECT_EQ(box_of(out, 3, "MediaBox"), (Box{0, 0, 595, 842}));
  EXPECT_NE(rz::test::pdftotext(out, 2).find("Page 2"), std::string::npos);
}

TEST(Crop, AbsentOrBlankRangeCropsEveryPage) {
  for (const std::optional<std::string>& range :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \t ")}) {
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(4).bytes());
    // Zero margins leave the boxes as they were, so the returned 4 is what shows that all the
    // pages were selected.
    EXPECT_EQ(crop_pages_file(in, out, 0, 0, 0, 0, range), 4u);
    EXPECT_EQ(box_of(out, 4, "CropBox"), (Box{0, 0, 595, 842}));
  }
}

TEST(Crop, StartsFromTheInheritedCropBoxAndAppliesARepeatedPageTwice) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 600 800] /CropBox [50 50 550 750] >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R >>");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, pdf.bytes());
  // Each mention of a page crops it once more from where the last crop left it: [50 50 550 750]
  // becomes [60 55 540 745] and then [70 60 530 740]. The result counts the mentions, 2, and not
  // the single page.
  EXPECT_EQ(crop_pages_file(in, out, 10, 10, 5, 5, "1,1"), 2u);
  EXPECT_EQ(box_of(out, 1, "CropBox"), (Box{70, 60, 530, 740}));
  EXPECT_EQ(box_of(out, 1, "MediaBox"), (Box{0, 0, 600, 800}));
}

// The limit itself is refused. On a page 612 wide, margins of 296 and 296 leave exactly 20 and
// fail, while 295 and 296 leave 21 and pass. The same holds for the height of 792, with 386 and
// 386 against 385 and 386.
TEST(Crop, RefusesMarginsThatLeaveTwentyPointsOrLess) {
  struct Case {
    float left, right, top, bottom;
    bool fits;
  };
  const std::vector<Case> cases = {
      {296, 296, 0, 0, false}, {295, 296, 0, 0, true}, {0, 0, 386, 386, false},
      {0, 0, 385, 386, true},  {600, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(1, 612, 792).bytes());
    const auto error =
        rz::test::engine_error_of([&] { crop_pages_file(in, out, c.left, c.right, c.top, c.bottom, {}); });
    if (c.fits) {
      EXPECT_EQ(error, "no error") << c.left << " " << c.right << " " << c.top << " " << c.bottom;
    } else {
      EXPECT_EQ(error, "Invalid operation: Crop margins are too large for page dimensions") << c.left;
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// The first page would keep 560 of its 600 points, but the second keeps just 20 of 60. That one
// refusal must stop the file from being written, though the first page fits.
TEST(Crop, ASmallPageLaterInTheListFailsTheWholeCall) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 800] >>");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, pdf.bytes());
  EXPECT_EQ(rz::test::engine_error_of([&] { crop_pages_file(in, out, 20, 20, 0, 0, {}); }),
            "Invalid operation: Crop margins are too large for page dimensions");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The input does not exist in either call. The negative margin is reported first, which shows that
// margins are checked before the file is opened; with valid margins the same path gives the I/O
// error.
TEST(Crop, NegativeMarginIsRefusedBeforeTheInputIsRead) {
  TempDir dir;
  EXPECT_EQ(rz::test::engine_error_of(
                [&] { crop_pages_file(dir.file("missing.pdf"), dir.file("out.pdf"), 0, 0, -1, 0, {}); }),
            "Invalid operation: Crop margins cannot be negative");
  EXPECT_EQ(rz::test::engine_error_of([&] {
              crop_pages_file(dir.file("missing.pdf"), dir.file("out.pdf"), 0, 0, 0, 0, {});
            }).rfind("I/O error: ", 0),
            0u);
}

TEST(Crop, BadRangeIsRefusedWithTheParsersMessage) {
  TempDir dir;
  const auto in = dir.file("in.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
  // rfind with position 0 matches only at the start of the message, so this tests the prefix and
  // leaves the parser's own wording open.
  EXPECT_EQ(rz::test::engine_error_of([&] {
              crop_pages_file(in, dir.file("out.pdf"), 1, 1, 1, 1, "abc");
            }).rfind("Invalid operation: ", 0),
            0u);
}

// A square page shown turned by `rotation`, with one word near each edge the
// user sees as top and bottom. Cropping the seen top must cut off the word
// shown at the top, whatever the rotation.
TEST(Crop, RotatedPageIsCroppedAsTheUserSeesIt) {
  struct Case {
    int rotation;
    std::string top_word_at, bottom_word_at;  // text origins in unrotated space
  };
  // Turning by 90 brings the left edge of the unrotated page to the top, so the top word lies at x
  // 15; by 180 it is the bottom edge, and by 270 the right one.
  const std::vector<Case> cases = {
      {0, "150 375", "150 15"},
      {90, "15 200", "340 200"},
      {180, "150 15", "150 375"},
      {270, "340 200", "15 200"},
  };
  for (const auto& c : cases) {
    RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Rotate " +
                      std::to_string(c.rotation) +
                      " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    pdf.stream(4, "",
               "BT /F1 8 Tf " + c.top_word_at + " Td (Topword) Tj ET BT /F1 8 Tf " + c.bottom_word_at +
                   " Td (Bottomword) Tj ET BT /F1 8 Tf 170 200 Td (Middle) Tj ET");
    pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.end_revision("/Root 1 0 R");
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, pdf.bytes());
    // Only the third margin, the top one, is set. It removes y above 320 at rotation 0, x below 80
    // at 90, y below 80 at 180 and x above 320 at 270, in each case the strip that holds the top
    // word. The middle word at (170, 200) stays inside in all four.
    crop_pages_file(in, out, 0, 0, 80, 0, {});
    // The word list of -bbox holds only what lies inside the crop box.
    const auto text = rz::test::run_program({"pdftotext", "-cropbox", "-bbox", out, "-"}).out;
    EXPECT_EQ(text.find("Topword"), std::string::npos) << c.rotation << ": " << text;
    EXPECT_NE(text.find("Bottomword"), std::string::npos) << c.rotation;
    EXPECT_NE(text.find("Middle"), std::string::npos) << c.rotation;
  }
}

}  // namespace
}  // namespace rz::engine
