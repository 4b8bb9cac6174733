/*
 * Checks how boxes, rotation and resources are looked up on a page and then up its /Parent chain,
 * and how the inherited values are copied down onto the pages. Most tests let tree() splice
 * dictionary entries into a small PDF at root, middle or page level, load it, and pick a page by
 * number with page(). An own value that is malformed must be passed over in favour of an inherited
 * one, both by the lookups and by the copying, so that a page reads the same before and after it
 * is cut from its parents.
 */
#include "pdf_engine/core/page_attributes.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;

// A two-level tree: root Pages (2) -> middle Pages (3) -> pages 4 and 5.
PdfDocument tree(const std::string& root_entries, const std::string& middle_entries,
                 const std::string& page4_entries, const std::string& page5_entries = "") {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 2 " + root_entries + " >>");
  pdf.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 " + middle_entries + " >>");
  pdf.object(4, "<< /Type /Page /Parent 3 0 R " + page4_entries + " >>");
  pdf.object(5, "<< /Type /Page /Parent 3 0 R " + page5_entries + " >>");
  // Objects 6 to 8 are targets for references in the spliced entries, such as "/MediaBox 6 0 R";
  // the tree itself does not refer to them.
  pdf.object(6, "[0 0 300 400]");
  pdf.object(7, "<< /Font << >> >>");
  pdf.object(8, "90");
  pdf.end_revision("/Root 1 0 R");
  return load_document(pdf.bytes());
}

// Page numbers start at 1 here, and at() throws on a number outside the document instead of
// reading past the list.
PdfObject page(PdfDocument& doc, int n) {
  return doc.pages().at(static_cast<std::size_t>(n - 1));
}

// A box needs four elements to count: "[0 0 5]" on the page is skipped and the middle node's [1 2
// 3 4] is used. With no box anywhere the answer is 612 x 792. Corners are not sorted, so a caller
// may get x0 greater than x1.
TEST(PageAttributes, MediaBoxLookups) {
  struct Case {
    const char* name;
    std::string root, middle, page;
    PageBox expected;
  };
  const std::vector<Case> cases = {
      {"own box wins", "/MediaBox [0 0 10 10]", "", "/MediaBox [0 0 595 842]", {0, 0, 595, 842}},
      {"from the root two levels up", "/MediaBox [0 0 100 200]", "", "", {0, 0, 100, 200}},
      {"three numbers fall through", "", "/MediaBox [1 2 3 4]", "/MediaBox [0 0 5]", {1, 2, 3, 4}},
      {"reference to an array", "", "", "/MediaBox 6 0 R", {0, 0, 300, 400}},
      {"a name element counts 0", "", "", "/MediaBox [/x 0 50.5 60]", {0, 0, 50.5f, 60}},
      {"default", "", "", "", {0, 0, 612, 792}},
      {"corners kept as stored", "", "", "/MediaBox [600 800 0 0]", {600, 800, 0, 0}},
  };
  for (const auto& c : cases) {
    auto doc = tree(c.root, c.middle, c.page);
    EXPECT_EQ(page_media_box(page(doc, 1)), c.expected) << c.name;
  }
}

// An inherited CropBox comes before the page's own MediaBox: the root's [10 10 90 90] wins over
// 595 x 842. Without a CropBox anywhere, the result is whatever the MediaBox lookup gives.
TEST(PageAttributes, CropBoxFallsBackToMediaBoxAndInherits) {
  auto doc = tree("/CropBox [10 10 90 90]", "", "/MediaBox [0 0 595 842]");
  EXPECT_EQ(page_crop_box(page(doc, 1)), (PageBox{10, 10, 90, 90}));
  auto plain = tree("", "", "");
  EXPECT_EQ(page_crop_box(page(plain, 1)), (PageBox{0, 0, 612, 792}));
}

// Angles are brought into 0 to 359: -90 becomes 270 and 450 becomes 90. A real (90.0) or a
// reference (8 0 R) does not count as a rotation, so the middle node's 180 applies. An odd value
// such as 45 is passed on, so callers cannot rely on quarter turns.
TEST(PageAttributes, Rotation) {
  struct Case {
    std::string middle, page;
    int expected;
  };
  const std::vector<Case> cases = {
      {"", "/Rotate -90", 270},
      {"", "/Rotate 450", 90},
      {"", "/Rotate -360", 0},
      {"/Rotate 180", "/Rotate 90.0", 180},
      {"/Rotate 180", "/Rotate 8 0 R", 180},
      {"", "", 0},
      {"", "/Rotate 45", 45},
  };
  for (const auto& c : cases) {
    auto doc = tree("", c.middle, c.page);
    EXPECT_EQ(page_rotation(page(doc, 1)), c.expected) << c.page;
  }
}

TEST(PageAttributes, ResourcesAreAnIndependentCopy) {
  auto doc = tree("", "/Resources 7 0 R", "");
  auto resources = page_resources(page(doc, 1));
  EXPECT_TRUE(resources.has("Font"));
  resources.set("XObject", PdfObject::dictionary());
  // Adding to the returned dictionary must not reach object 7, which other pages may share.
  EXPECT_FALSE(doc.object({7, 0}).has("XObject"));

  auto empty = tree("", "", "");
  EXPECT_TRUE(page_resources(page(empty, 1)).keys().empty());
}

// Objects 4 and 5 name each other as /Parent and neither holds a box or rotation, so a lookup
// would circle for ever unless it notices the loop. It ends in the defaults.
TEST(PageAttributes, ParentLoopsEndTheWalk) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.object(4, "<< /Type /Page /Parent 5 0 R >>");
  pdf.object(5, "<< /Type /Pages /Parent 4 0 R >>");
  pdf.end_revision("/Root 1 0 R");
  auto doc = load_document(pdf.bytes());
  auto p = doc.object({4, 0});
  EXPECT_EQ(page_media_box(p), (PageBox{0, 0, 612, 792}));
  EXPECT_EQ(page_rotation(p), 0);
}

TEST(PageAttributes, CopyInheritedAttributesOntoPages) {
  auto doc = tree("/MediaBox [0 0 200 300] /Resources 7 0 R", "/Rotate 90", "/Rotate 0");
  copy_inherited_page_attributes(doc);
  auto first = page(doc, 1);
  auto second = page(doc, 2);
  // An own value of 0 is still a value and keeps the inherited 90 out.
  EXPECT_EQ(first.get("Rotate").integer_value(), 0);  // its own value is kept
  EXPECT_EQ(second.get("Rotate").integer_value(), 90);
  PageBox box;
  ASSERT_TRUE(read_box(second.get("MediaBox"), box));
  EXPECT_EQ(box, (PageBox{0, 0, 200, 300}));
  // Inherited by reference: the page now refers to the same resources object.
  EXPECT_EQ(second.get("Resources").id().number, 7u);
  // No node has a CropBox, and copying does not write a fallback value in its place.
  EXPECT_FALSE(second.has("CropBox"));
}

TEST(PageAttributes, CopyingPassesOverOwnValuesTheLookupsPassOver) {
  // Malformed own values under good inherited ones: a three-number box, a
  // box without area, a Rotate written as a real, Resources that are a name.
  auto doc = tree("/MediaBox [0 0 300 400] /Resources 7 0 R", "/CropBox [10 10 290 390] /Rotate 180",
                  "/MediaBox [0 0 5] /CropBox [0 0 0 0] /Rotate 90.0 /Resources /None",
                  "/MediaBox [0 0 200 200] /Rotate 90");
  // Taken before the copying, as the reference for the comparison after /Parent is removed.
  const auto before = page(doc, 1);
  const PageBox media = page_media_box(before), crop = page_crop_box(before);
  const int rotation = page_rotation(before);
  copy_inherited_page_attributes(doc);
  auto first = page(doc, 1);
  PageBox box;
  ASSERT_TRUE(read_box(first.get("MediaBox"), box));
  EXPECT_EQ(box, (PageBox{0, 0, 300, 400}));
  ASSERT_TRUE(read_box(first.get("CropBox"), box));
  EXPECT_EQ(box, (PageBox{10, 10, 290, 390}));
  EXPECT_EQ(first.get("Rotate").integer_value(), 180);
  EXPECT_EQ(first.get("Resources").id().number, 7u);
  // The page reads the same once it stands on its own.
  first.remove("Parent");
  // Without /Parent the lookups can see nothing but the page's own entries, so equal results show
  // that the copies are complete.
  EXPECT_EQ(page_media_box(first), media);
  EXPECT_EQ(page_crop_box(first), crop);
  EXPECT_EQ(page_rotation(first), rotation);
  // Good own values stay.
  auto second = page(doc, 2);
  ASSERT_TRUE(read_box(second.get("MediaBox"), box));
  EXPECT_EQ(box, (PageBox{0, 0, 200, 200}));
  EXPECT_EQ(second.get("Rotate").integer_value(), 90);
}

}  // namespace
}  // namespace rz::engine
