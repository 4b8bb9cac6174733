// Which pixels of an image a redaction box covers, however the image is placed.
#include "pdf_engine/redact/image_redaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/document_io.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// A 10 x 10 grey image of value 200, and which of its pixels a box painted black.
std::vector<std::string> painted_rows(const Matrix& placement, const Rect& box) {
  PdfDocument document = PdfDocument::create();
  PdfObject dict = PdfObject::dictionary();
  dict.set("Type", PdfObject::name("XObject"));
  dict.set("Subtype", PdfObject::name("Image"));
  dict.set("Width", PdfObject::integer(10));
  dict.set("Height", PdfObject::integer(10));
  dict.set("ColorSpace", PdfObject::name("DeviceGray"));
  dict.set("BitsPerComponent", PdfObject::integer(8));
  const PdfObject image = document.new_stream(std::string(100, '\xc8'), dict);
  const auto painted = redact_image(document, image, placement, box, {0, 0, 0});
  std::vector<std::string> rows;
  if (!painted) return rows;
  const std::string data = painted->stream_data();
  for (int row = 0; row < 10; ++row) {
    std::string line;
    for (int col = 0; col < 10; ++col) line += data[row * 10 + col] == 0 ? '#' : '.';
    rows.push_back(line);
  }
  return rows;
}

TEST(ImageRedaction, PixelsThatOnlyTouchTheBoxStay) {
  // Drawn over 100 x 100 points at (0, 0): pixel columns are 10 points wide,
  // row 0 at the top. The box ends exactly on pixel edges.
  const auto rows = painted_rows({100, 0, 0, 100, 0, 0}, {20, 70, 40, 90});
  const std::vector<std::string> expected = {"..........", "..##......", "..##......", "..........",
                                             "..........", "..........", "..........", "..........",
                                             "..........", ".........."};
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(painted_rows({100, 0, 0, 100, 0, 0}, {100, 0, 120, 100}).empty());  // beside the image
}

TEST(ImageRedaction, ATurnedImageIsPaintedWhereTheBoxLies) {
  // Turned by 45 degrees about its lower-left corner at (200, 200); the
  // image's centre is at (200, 270.7). A 30-point box around it is a diamond
  // in the image, whose bounding square (columns and rows 2 to 7) holds
  // corner pixels the box does not reach: pixels are tested one by one.
  const double k = 100 * std::sqrt(0.5);
  const auto rows = painted_rows({k, k, -k, k, 200, 200}, {185, 255.7, 215, 285.7});
  ASSERT_EQ(rows.size(), 10u);
  int count = 0;
  for (const auto& row : rows) count += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{4, 4}, {5, 5}, {3, 4}, {4, 6}}) {
    EXPECT_EQ(rows[row][col], '#') << row << "," << col;
  }
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{2, 2}, {2, 7}, {7, 2}, {7, 7}, {0, 0}}) {
    EXPECT_EQ(rows[row][col], '.') << row << "," << col;
  }
  EXPECT_LT(count, 36);
}

}  // namespace
}  // namespace rz::engine
