#include "pdf_engine/annotate/burn_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::test::RawPdf;

PageFrame frame_for(const std::string& page_entries) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R " + page_entries + " >>");
  pdf.end_revision("/Root 1 0 R");
  static std::vector<PdfDocument> keep;  // the frame's page handle needs its document
  keep.push_back(load_document(pdf.bytes()));
  return make_page_frame(keep.back().pages()[0]);
}

void expect_rect(const std::optional<MappedRect>& r, float llx, float lly, float pw, float ph) {
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->llx, llx, 1e-3);
  EXPECT_NEAR(r->lly, lly, 1e-3);
  EXPECT_NEAR(r->pw, pw, 1e-3);
  EXPECT_NEAR(r->ph, ph, 1e-3);
}

TEST(BurnFrame, BoxesMapThroughCropBoxAndRotation) {
  struct Case {
    std::string entries;
    float llx, lly, pw, ph;
  };
  const std::vector<Case> cases = {
      {"/MediaBox [0 0 600 800] /Rotate 90", 120, 80, 240, 240},
      {"/MediaBox [0 0 600 800]", 60, 320, 180, 320},
      {"/MediaBox [0 0 600 800] /Rotate 45", 60, 320, 180, 320},
      {"/MediaBox [0 0 600 800] /Rotate 180", 360, 160, 180, 320},
      {"/MediaBox [0 0 600 800] /Rotate 270", 240, 480, 240, 240},
      {"/MediaBox [0 0 600 800] /Rotate -90", 240, 480, 240, 240},
      // The crop box wins over the media box, and its corners may come in any order.
      {"/MediaBox [0 0 900 900] /CropBox [600 850 0 50]", 60, 370, 180, 320},
      // A media box of zero height is no box: readers show a letter page.
      {"/MediaBox [0 0 600 0]", 61.2f, 316.8f, 183.6f, 316.8f},
      // Only the part of the crop box on the media box is shown.
      {"/MediaBox [0 0 600 800] /CropBox [-600 -800 600 800]", 60, 320, 180, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    expect_rect(map_box(frame_for(c.entries), 0.1f, 0.2f, 0.3f, 0.4f), c.llx, c.lly, c.pw, c.ph);
  }
}

TEST(BurnFrame, PointsMapLikeBoxCorners) {
  for (const char* rotate : {"", "/Rotate 90", "/Rotate 180", "/Rotate 270"}) {
    SCOPED_TRACE(rotate);
    const PageFrame frame = frame_for(std::string("/MediaBox [10 20 610 820] ") + rotate);
    const auto r = map_box(frame, 0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(r);
    // The two opposite corners of the box land on opposite corners of the rectangle.
    const auto a = map_point(frame, 0.1f, 0.2f), b = map_point(frame, 0.4f, 0.6f);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(std::min(a->x, b->x), r->llx, 1e-3);
    EXPECT_NEAR(std::min(a->y, b->y), r->lly, 1e-3);
    EXPECT_NEAR(std::fabs(a->x - b->x), r->pw, 1e-3);
    EXPECT_NEAR(std::fabs(a->y - b->y), r->ph, 1e-3);
  }
}

TEST(BurnFrame, GeometryThatIsNotFiniteIsRefused) {
  const PageFrame frame = frame_for("/MediaBox [0 0 600 800]");
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(map_box(frame, nan, 0, 1, 1));
  EXPECT_FALSE(map_box(frame, 0, 0, inf, 1));
  EXPECT_FALSE(map_box(frame, 3e38f, 0, 1, 1));  // overflows when scaled to the page
  EXPECT_FALSE(map_point(frame, 0, nan));
  EXPECT_TRUE(map_box(frame, -2, 5, 0, 0));  // out of the page but finite: drawn where it says
}

TEST(BurnFrame, UprightBoxCarriesTheSeenBoxOntoThePage) {
  for (const char* rotate : {"", "/Rotate 90", "/Rotate 180", "/Rotate 270"}) {
    SCOPED_TRACE(rotate);
    const PageFrame frame = frame_for(std::string("/MediaBox [10 20 610 820] ") + rotate);
    const float x = 0.1f, y = 0.2f, w = 0.3f, h = 0.4f;
    const UprightBox box = upright_box(frame, *map_box(frame, x, y, w, h), y + h);
    const auto place = [&](float u, float v) {
      const float* m = box.matrix;
      return MappedPoint{m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]};
    };
    // Local corners: lower-left, lower-right and upper-left as the user sees them.
    const std::pair<MappedPoint, MappedPoint> corners[] = {
        {place(box.x, box.y), *map_point(frame, x, y + h)},
        {place(box.x + box.w, box.y), *map_point(frame, x + w, y + h)},
        {place(box.x, box.y + box.h), *map_point(frame, x, y)},
    };
    for (const auto& [got, want] : corners) {
      EXPECT_NEAR(got.x, want.x, 1e-3);
      EXPECT_NEAR(got.y, want.y, 1e-3);
    }
    // The page's edges as seen: the floor 0.4 of the seen height below the
    // box, the ceiling 0.2 above it, the left edge 0.1 of the seen width to
    // its left and the right edge 0.6 to its right.
    const float seen_height = (frame.rotation % 180) ? 600.0f : 800.0f;
    const float seen_width = (frame.rotation % 180) ? 800.0f : 600.0f;
    EXPECT_NEAR(box.y - box.floor, 0.4f * seen_height, 1e-3);
    EXPECT_NEAR(box.ceiling - (box.y + box.h), 0.2f * seen_height, 1e-2);
    EXPECT_NEAR(box.x - box.left, 0.1f * seen_width, 1e-2);
    EXPECT_NEAR(box.right - (box.x + box.w), 0.6f * seen_width, 1e-2);
  }
}

}  // namespace
}  // namespace rz::engine
