/*
 * Checks how a font family and style become one of the standard PDF faces, and how fonts and
 * opacity states are entered in a page's resources under names that allow reuse. two_pages builds
 * a document whose pages inherit a shared font dictionary, the case in which a careless write
 * would reach other pages. The tests read max_object_number before and after a call: an unchanged
 * number means that an existing entry was reused.
 */
#include "pdf_engine/annotate/annotation_resources.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;

// Two pages under a parent that holds their Resources (Font 5 0 R, a shared
// dictionary with QuorvaFont_Courier); `extra` adds entries to page 3.
PdfDocument two_pages(const std::string& extra = "") {
  // Object 7 is a bare number, there for a test that points /Font at something that is not a
  // dictionary.
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2,
             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] "
             "/Resources << /Font 5 0 R >> >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R " + extra + " >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.object(5, "<< /QuorvaFont_Courier 6 0 R >>");
  pdf.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  pdf.object(7, "42");
  pdf.end_revision("/Root 1 0 R");
  return load_document(pdf.bytes());
}

// Keywords match inside longer names and in either case: "sans-serif" gets Times-Roman and
// "Monotype Corsiva" gets Courier. An unknown or empty family falls back to Helvetica. Slanted
// Courier and Helvetica are called Oblique, slanted Times Italic.
TEST(AnnotationFonts, FaceFollowsFamilyKeywordsAndStyle) {
  struct Case {
    const char* family;
    bool bold, italic;
    const char* face;
  };
  const Case cases[] = {
      {"Georgia", false, false, "Times-Roman"},    {"Times New Roman", true, true, "Times-BoldItalic"},
      {"Consolas", false, false, "Courier"},       {"Courier New", false, true, "Courier-Oblique"},
      {"Arial", false, false, "Helvetica"},        {"Helvetica", true, false, "Helvetica-Bold"},
      {"sans-serif", false, false, "Times-Roman"}, {"Monotype Corsiva", false, false, "Courier"},
      {"GEORGIA", false, false, "Times-Roman"},    {"", false, false, "Helvetica"},
      {"Cambria", true, false, "Times-Bold"},      {"Fira Mono", true, true, "Courier-BoldOblique"},
      {"Inter", false, true, "Helvetica-Oblique"},
  };
  for (const auto& c : cases) EXPECT_EQ(standard_face(c.family, c.bold, c.italic), c.face) << c.family;
  // The hyphen of the face becomes an underscore in the resource name.
  EXPECT_EQ(font_resource_name("Times-BoldItalic"), "QuorvaFont_Times_BoldItalic");
}

// Times and Georgia lead to the same face, so the second call adds no object. The other page gets
// a font object of its own, which makes two in all.
TEST(AnnotationFonts, OneFontObjectPerPageAndFaceAndSharedDictionariesUntouched) {
  auto doc = two_pages();
  auto pages = doc.pages();
  const auto before = doc.max_object_number();
  EXPECT_EQ(annotation_font_resource(doc, pages[0], "Times", true, true), "QuorvaFont_Times_BoldItalic");
  EXPECT_EQ(annotation_font_resource(doc, pages[0], "Georgia", true, true), "QuorvaFont_Times_BoldItalic");
  EXPECT_EQ(doc.max_object_number(), before + 1);
  EXPECT_EQ(annotation_font_resource(doc, pages[1], "Times", true, true), "QuorvaFont_Times_BoldItalic");
  EXPECT_EQ(doc.max_object_number(), before + 2);

  const PdfObject font = pages[0].get("Resources").get("Font").get("QuorvaFont_Times_BoldItalic");
  EXPECT_EQ(font.get("BaseFont").name_value(), "Times-BoldItalic");
  EXPECT_EQ(font.get("Encoding").name_value(), "WinAnsiEncoding");
  EXPECT_EQ(font.get("Subtype").name_value(), "Type1");
  // Inherited resources were copied onto the page; the parent and the shared
  // font dictionary stay as they were.
  EXPECT_FALSE(doc.object({5, 0}).has("QuorvaFont_Times_BoldItalic"));
  EXPECT_FALSE(doc.object({2, 0}).get("Resources").get("Font").has("QuorvaFont_Times_BoldItalic"));
  // The page's copy keeps the inherited fonts; losing them would break text that already uses
  // them.
  EXPECT_TRUE(pages[0].get("Resources").get("Font").has("QuorvaFont_Courier"));
}

// Consolas maps to Courier, which the inherited dictionary already names, so no object is added.
// The page still ends up with its own Resources entry.
TEST(AnnotationFonts, ExistingFaceIsReusedAndPageGetsOwnResources) {
  auto doc = two_pages();
  auto page = doc.pages()[0];
  const auto before = doc.max_object_number();
  EXPECT_EQ(annotation_font_resource(doc, page, "Consolas", false, false), "QuorvaFont_Courier");
  EXPECT_EQ(doc.max_object_number(), before);
  EXPECT_TRUE(page.has("Resources"));
}

// Object 7 exists but is a number, so there is nowhere to add a font and the call throws instead
// of replacing the entry.
TEST(AnnotationFonts, FontEntryThatIsNotADictionaryFails) {
  auto doc = two_pages("/Resources << /Font 7 0 R >>");
  auto page = doc.pages()[0];
  EXPECT_THROW(annotation_font_resource(doc, page, "Arial", false, false), EngineError);
  // A reference to an object that does not exist reads as no entry at all.
  auto other = two_pages("/Resources << /Font 99 0 R >>");
  auto other_page = other.pages()[0];
  EXPECT_EQ(annotation_font_resource(other, other_page, "Arial", false, false), "QuorvaFont_Helvetica");
}

TEST(OpacityStates, NamedByWholePercentAndReusedByName) {
  struct Case {
    float opacity;
    const char* name;
  };
  const Case cases[] = {{0.35f, "QuorvaGS35"}, {0.125f, "QuorvaGS13"}, {0.355f, "QuorvaGS36"},
                        {1.0f, "QuorvaGS100"}, {-0.5f, "QuorvaGS0"},   {7.0f, "QuorvaGS100"}};
  for (const auto& c : cases) EXPECT_EQ(opacity_state_name(c.opacity), c.name) << c.opacity;

  auto doc = two_pages();
  auto page = doc.pages()[0];
  EXPECT_EQ(opacity_state_resource(doc, page, 0.5f), "QuorvaGS50");
  const auto after_first = doc.max_object_number();
  // 0.504 also rounds to 50 percent, so the first state is found by name and reused, and its value
  // stays 0.5.
  EXPECT_EQ(opacity_state_resource(doc, page, 0.504f), "QuorvaGS50");
  EXPECT_EQ(doc.max_object_number(), after_first);
  const PdfObject state = page.get("Resources").get("ExtGState").get("QuorvaGS50");
  // ca applies to fills and CA to strokes; both are set so that outlines and areas fade alike.
  EXPECT_DOUBLE_EQ(state.get("ca").number_value(), 0.5);
  EXPECT_DOUBLE_EQ(state.get("CA").number_value(), 0.5);

  // Out-of-range opacity is clamped in the state too.
  EXPECT_EQ(opacity_state_resource(doc, page, 3.0f), "QuorvaGS100");
  EXPECT_DOUBLE_EQ(page.get("Resources").get("ExtGState").get("QuorvaGS100").get("ca").number_value(), 1.0);
}

}  // namespace
}  // namespace rz::engine
