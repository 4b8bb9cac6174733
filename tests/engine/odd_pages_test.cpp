// Marks drawn onto pages whose own content or boxes are unusual, as real files
// have them, must still be seen by a reader.

#include <gtest/gtest.h>

#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/document/header_footer.h"
#include "pdf_engine/document/info.h"
#include "pdf_engine/document/watermark.h"
#include "support/raster.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::payload::AnnotationItem;
using rz::test::RawPdf;
using rz::test::Rgb8;

struct OddPage {
  const char* name;
  std::string boxes;    // the page's box entries
  std::string content;  // its content stream
  float shown_width, shown_height;  // the page as a reader shows it
};

// Each leaves the page unchanged to the eye but breaks a naive append.
const std::vector<OddPage>& odd_pages() {
  static const std::vector<OddPage> pages = {
      // One restore too many, then a clip to a point: a plain q ... Q wrapper
      // is popped and the clip stays in force for what follows.
      {"extra Q", "/MediaBox [0 0 200 300]", "q BT /F1 10 Tf 20 20 Td (Word) Tj ET Q Q 0 0 1 1 re W n", 200, 300},
      // A text object and a hidden optional-content section left open.
      {"unclosed BT", "/MediaBox [0 0 200 300]", "/OC /Off BDC BT /F1 10 Tf 20 20 Td (Word) Tj", 200, 300},
      {"crop box beyond the media box", "/MediaBox [0 0 200 300] /CropBox [-100 -100 300 400]",
       "BT /F1 10 Tf 20 20 Td (Word) Tj ET", 200, 300},
      {"empty media box", "/MediaBox [0 0 0 0]", "BT /F1 10 Tf 20 20 Td (Word) Tj ET", 612, 792},
  };
  return pages;
}

std::string odd_pdf(const rz::test::TempDir& dir, const OddPage& page) {
  RawPdf pdf;
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] /Order [6 0 R] >> "
             ">> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R " + page.boxes +
                    " /Resources << /Font << /F1 5 0 R >> /Properties << /Off 6 0 R >> >> /Contents 4 0 R >>");
  pdf.stream(4, "", page.content);
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.object(6, "<< /Type /OCG /Name (Hidden) >>");
  pdf.end_revision("/Root 1 0 R");
  const std::string path = dir.file("odd.pdf");
  rz::test::write_file(path, pdf.bytes());
  return path;
}

AnnotationItem mark(const std::string& kind, float x, float y, float w, float h, const std::string& color) {
  AnnotationItem a;
  a.id = "m";
  a.page = 1;
  a.kind = kind;
  a.x = x, a.y = y, a.width = w, a.height = h;
  a.color = color;
  return a;
}

// Pixels of `colour` inside the rectangle (fractions of the rendered page).
int pixels_near(const rz::test::Raster& r, float fx, float fy, float fw, float fh, Rgb8 colour) {
  int count = 0;
  for (int y = static_cast<int>(fy * r.height); y <= static_cast<int>((fy + fh) * r.height); ++y) {
    for (int x = static_cast<int>(fx * r.width); x <= static_cast<int>((fx + fw) * r.width); ++x) {
      if (r.near(x, y, colour, 60)) ++count;
    }
  }
  return count;
}

TEST(OddPages, BurnedMarksShowWhereTheUserPutThem) {
  for (const auto& page : odd_pages()) {
    rz::test::TempDir dir;
    const std::string input = odd_pdf(dir, page);
    AnnotationList marks = {mark("rect", 0.2f, 0.2f, 0.5f, 0.2f, "#ff0000"),
                            mark("text", 0.1f, 0.6f, 0.8f, 0.2f, "#0000ff")};
    marks[1].text = "MARK";
    marks[1].font_size = 20;
    const std::string output = dir.file("out.pdf");
    EXPECT_EQ(burn_annotations_file(input, output, marks), 2u) << page.name;
    ASSERT_TRUE(rz::test::qpdf_check(output)) << page.name;

    const auto raster = rz::test::render_page(output, 1);
    ASSERT_EQ(raster.width, static_cast<int>(page.shown_width)) << page.name;
    ASSERT_EQ(raster.height, static_cast<int>(page.shown_height)) << page.name;
    // The rectangle's left edge and its top edge, where the user drew them.
    EXPECT_GT(pixels_near(raster, 0.19f, 0.25f, 0.02f, 0.1f, {255, 0, 0}), 5) << page.name;
    EXPECT_GT(pixels_near(raster, 0.3f, 0.19f, 0.3f, 0.02f, {255, 0, 0}), 10) << page.name;
    // Nothing of it outside its box.
    EXPECT_EQ(pixels_near(raster, 0.0f, 0.5f, 1.0f, 0.08f, {255, 0, 0}), 0) << page.name;
    EXPECT_GT(pixels_near(raster, 0.1f, 0.6f, 0.8f, 0.2f, {0, 0, 255}), 20) << page.name;
  }
}

TEST(OddPages, StampedTextIsFound) {
  const OddPage& page = odd_pages()[0];
  rz::test::TempDir dir;
  const std::string input = odd_pdf(dir, page);

  rz::payload::WatermarkOptions watermark{"CONFIDENTIAL", 20, 0.5f, 0, "#ff0000", std::nullopt};
  add_watermark_file(input, dir.file("wm.pdf"), watermark);
  EXPECT_NE(rz::test::pdftotext(dir.file("wm.pdf")).find("CONFIDENTIAL"), std::string::npos);

  rz::payload::HeaderFooterOptions stamps;
  stamps.header_center = "Top line";
  stamps.footer_right = "Page {page} of {total}";
  stamps.font_size = 10;
  add_header_footer_file(input, dir.file("hf.pdf"), stamps);
  const std::string text = rz::test::pdftotext(dir.file("hf.pdf"));
  EXPECT_NE(text.find("Top line"), std::string::npos);
  EXPECT_NE(text.find("Page 1 of 1"), std::string::npos);
}

TEST(OddPages, ContentNestingIsReadLikeAReader) {
  struct Case {
    const char* content;
    ContentNesting expected;
  };
  const std::vector<Case> cases = {
      {"q 1 0 0 1 0 0 cm Q", {}},
      {"Q Q q", {2, 1, false, 0}},
      {"q Q Q q q", {1, 2, false, 0}},
      {"BT (Q Q \\) Q) Tj ET", {}},                // operators inside strings do not count
      {"BT <51> Tj % Q Q\n", {0, 0, true, 0}},     // nor in comments; the text object stays open
      {"/P << /MCID 0 >> BDC /Q BMC EMC", {0, 0, false, 1}},  // a name /Q is no operator
      {"BI /W 1 /H 1 /BPC 8 /CS /G ID Q\nEI Q", {1, 0, false, 0}},  // image data is skipped
      {"EMC ET", {}},
      {"[(a) 10 (Q)] TJ Qq", {}},  // Qq is one word, no operator of ours
      // Content that breaks off inside something: what ends it.
      {"q [ /oops", {0, 1, false, 0, " ]"}},  // operators inside an array are its items
      {"BT << /Key", {0, 0, true, 0, " null >>"}},
      {"<< /A [1 (x", {0, 0, false, 0, ") ] >>"}},
      {"BT (Potato\nET\n", {0, 0, true, 0, ")"}},
      {"BT (a (b) \\) c\\", {0, 0, true, 0, "\n)"}},  // a backslash waits for the next byte
      {"BT <fade\nET\n", {0, 0, true, 0, ">"}},
      {"BI /W 1 /H 1 ID data Q", {0, 0, false, 0, "\nEI"}},
      // An operator short of operands: poppler stops drawing there.
      {"BT /F1 1e2 Tf ET", {0, 0, false, 0, "", true}},  // 1e2 is 1, then a word e2
      {"1 2 re f", {0, 0, false, 0, "", true}},
      {"/F1 (x) Tf 1 2 3 4 5 re", {}},  // wrong types, too many: drawn on
  };
  for (const auto& c : cases) EXPECT_EQ(scan_content_nesting(c.content), c.expected) << c.content;
}

TEST(OddPages, TheWrappingAroundOldContentFitsItsNesting) {
  struct Case {
    const char* content;
    const char* open;
    const char* close;
  };
  const std::vector<Case> cases = {
      {"q Q", "q\n", "\nQ\n"},  // balanced: the plain wrapping
      {"Q Q q /X BMC BT", "q q q\n", "\nET EMC Q Q\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    rz::test::TempDir dir;
    PdfDocument document = load_document_file(odd_pdf(dir, {"case", "/MediaBox [0 0 200 300]", c.content, 0, 0}));
    auto page = document.pages()[0];
    append_page_content(document, page, "new");
    const auto contents = page.get("Contents");
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents.at(0).stream_data(), c.open);
    EXPECT_EQ(contents.at(2).stream_data(), c.close);
    // A second append sees the first one's balanced result.
    append_page_content(document, page, "again");
    EXPECT_EQ(page.get("Contents").at(0).stream_data(), "q\n");
  }
}

TEST(OddPages, BoxesAsReadersShowThem) {
  struct Case {
    const char* name;
    std::string parent, page;
    PageBox media, crop;
  };
  const std::vector<Case> cases = {
      {"crop box clipped to the media box", "", "/MediaBox [0 0 200 300] /CropBox [-100 50 150 900]",
       {0, 0, 200, 300}, {0, 50, 150, 300}},
      {"crop box with swapped corners", "", "/MediaBox [0 0 200 300] /CropBox [150 250 50 10]", {0, 0, 200, 300},
       {50, 10, 150, 250}},
      {"crop box off the media box", "", "/MediaBox [0 0 200 300] /CropBox [300 400 500 600]", {0, 0, 200, 300},
       {0, 0, 200, 300}},
      {"empty crop box", "", "/MediaBox [0 0 200 300] /CropBox [10 10 10 90]", {0, 0, 200, 300},
       {0, 0, 200, 300}},
      {"empty media box", "", "/MediaBox [0 0 0 0]", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"zero-width media box", "", "/MediaBox [0 0 0 500]", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"empty media box over an inherited one", "/MediaBox [0 0 300 400]", "/MediaBox [5 5 5 5]",
       {0, 0, 300, 400}, {0, 0, 300, 400}},
      {"media box with swapped corners", "", "/MediaBox [200 300 0 0]", {200, 300, 0, 0}, {0, 0, 200, 300}},
  };
  for (const auto& c : cases) {
    RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + c.parent + " >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R " + c.page + " >>");
    pdf.end_revision("/Root 1 0 R");
    PdfDocument document = load_document(pdf.bytes());
    const auto page = document.pages()[0];
    EXPECT_EQ(page_media_box(page), c.media) << c.name;
    EXPECT_EQ(page_crop_box(page), c.crop) << c.name;
  }
}

TEST(OddPages, EmptyMediaBoxReportsLetterSize) {
  rz::test::TempDir dir;
  const std::string path = odd_pdf(dir, odd_pages()[3]);
  const auto info = read_document_info(path);
  ASSERT_EQ(info.page_dimensions.size(), 1u);
  EXPECT_EQ(info.page_dimensions[0][0], 612.0f);
  EXPECT_EQ(info.page_dimensions[0][1], 792.0f);
}

}  // namespace
}  // namespace rz::engine
