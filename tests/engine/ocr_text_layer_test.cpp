// The invisible OCR text layer: where the lines go, what is skipped, and that
// a second reader finds the text running along the page as it is shown.

#include "pdf_engine/ocr/ocr_text_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "support/raster.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using payload::OcrLineBox;
using payload::OcrPageBoxes;

// Pages with the given boxes and rotations; Rotate of the first page may sit on the parent.
Bytes pages_pdf(const std::vector<std::string>& page_entries, const std::string& parent_entries = "") {
  test::RawPdf pdf;
  std::string kids;
  for (std::size_t i = 0; i < page_entries.size(); ++i) {
    const int page = 10 + 2 * static_cast<int>(i);
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page, "<< /Type /Page /Parent 2 0 R " + page_entries[i] + " /Contents " +
                         std::to_string(page + 1) + " 0 R >>");
    pdf.stream(page + 1, "", "0.5 g 10 10 50 50 re f");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_entries.size()) + " " +
                    parent_entries + " >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// The streams a page draws, decoded, in order.
std::vector<std::string> page_streams(const Bytes& pdf, std::size_t page) {
  PdfDocument document = load_document_bytes(pdf);
  const PdfObject contents = document.pages().at(page).get("Contents");
  std::vector<std::string> out;
  if (contents.is_stream()) out.push_back(contents.stream_data());
  for (const PdfObject& item : contents.items()) out.push_back(item.stream_data());
  return out;
}

bool has_layer_font(const Bytes& pdf, std::size_t page) {
  PdfDocument document = load_document_bytes(pdf);
  return document.pages().at(page).get("Resources").get("Font").has("QuorvaF1");
}

TEST(OcrTextLayer, WritesEachLineAtItsBoxInInvisibleText) {
  const Bytes pdf = pages_pdf({"/MediaBox [0 0 595 842]"});
  const Bytes out = add_ocr_text_layer(
      pdf, {{1, {{"Invoice 42", 0.1f, 0.05f, 0.5f, 0.02f}, {"(copy)", 0.1f, 0.08f, 0.3f, 0.015f}}}});
  const auto streams = page_streams(out, 0);
  ASSERT_FALSE(streams.empty());
  EXPECT_EQ(
      streams.back(),
      "q BT 3 Tr /QuorvaF1 15.5 Tf 1 0 0 1 59.50 783.06 Tm (Invoice 42) Tj /QuorvaF1 11.6 Tf 1 0 0 1 59.50 "
      "762.01 Tm (\\(copy\\)) Tj 0 Tr ET Q\n");
  // Font sizes stay within 6..42 points; leading and trailing spaces are kept.
  const Bytes sized = add_ocr_text_layer(
      pdf, {{1, {{" tiny ", 0.0f, 0.0f, 0.1f, 0.001f}, {"huge", 0.0f, 0.5f, 0.1f, 0.2f}}}});
  EXPECT_EQ(page_streams(sized, 0).back(),
            "q BT 3 Tr /QuorvaF1 6.0 Tf 1 0 0 1 0.00 841.16 Tm ( tiny ) Tj /QuorvaF1 42.0 Tf 1 0 0 1 0.00 "
            "252.60 Tm "
            "(huge) Tj 0 Tr ET Q\n");

  test::TempDir dir;
  test::write_file(dir.file("before.pdf"), pdf);
  test::write_file(dir.file("after.pdf"), out);
  EXPECT_TRUE(test::qpdf_check(dir.file("after.pdf")));
  const std::string text = test::pdftotext(dir.file("after.pdf"));
  EXPECT_NE(text.find("Invoice 42"), std::string::npos);
  EXPECT_NE(text.find("(copy)"), std::string::npos);
  EXPECT_EQ(test::render_page(dir.file("before.pdf"), 1).rgb,
            test::render_page(dir.file("after.pdf"), 1).rgb);
}

TEST(OcrTextLayer, SkipsPairsWithoutAPageOrBoxesAndAppendsOneStreamPerPair) {
  const Bytes pdf = pages_pdf({"/MediaBox [0 0 200 300]", "/MediaBox [0 0 200 300]"});
  const OcrLineBox line{"word", 0.1f, 0.1f, 0.5f, 0.05f};
  const std::size_t streams_before = page_streams(pdf, 0).size();

  const Bytes nothing = add_ocr_text_layer(pdf, {{0, {line}}, {3, {line}}, {1, {}}});
  EXPECT_EQ(page_streams(nothing, 0).size(), streams_before);
  EXPECT_FALSE(has_layer_font(nothing, 0));
  EXPECT_FALSE(has_layer_font(nothing, 1));

  const Bytes blank = add_ocr_text_layer(pdf, {{2, {{" \t\n", 0.1f, 0.1f, 0.5f, 0.05f}}}});
  EXPECT_TRUE(has_layer_font(blank, 1));
  EXPECT_EQ(page_streams(blank, 1).back(), "q BT 3 Tr 0 Tr ET Q\n");

  const Bytes twice = add_ocr_text_layer(pdf, {{1, {line}}, {1, {{"again", 0.1f, 0.3f, 0.5f, 0.05f}}}});
  const auto streams = page_streams(twice, 0);
  auto index_of = [&](const std::string& text) {
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GE(index_of("(word)"), 0);
  EXPECT_LT(index_of("(word)"), index_of("(again)"));
  EXPECT_EQ(streams.back().rfind("q BT 3 Tr", 0), 0u);

  try {
    add_ocr_text_layer(Bytes{'n', 'o', 'p', 'e'}, {});
    ADD_FAILURE() << "no error";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Pdf);
  }
}

// pdftotext's box of a word, in the page as shown: xMin yMin xMax yMax.
struct WordBox {
  double x_min = -1, y_min = -1, x_max = -1, y_max = -1;
};
WordBox word_box(const std::string& pdf_path, const std::string& word) {
  const test::RunResult r = test::run_program({"pdftotext", "-cropbox", "-bbox", pdf_path, "-"});
  const auto end = r.out.find(">" + word + "</word>");
  if (end == std::string::npos) return {};
  const auto start = r.out.rfind("<word", end);
  WordBox box;
  auto number = [&](const char* key) {
    const auto at = r.out.find(key, start);
    return std::strtod(r.out.c_str() + at + std::string(key).size(), nullptr);
  };
  box.x_min = number("xMin=\"");
  box.y_min = number("yMin=\"");
  box.x_max = number("xMax=\"");
  box.y_max = number("yMax=\"");
  return box;
}

TEST(OcrTextLayer, OnTurnedPagesTheTextRunsAlongTheShownLine) {
  // A crop box that does not start at the origin, and Rotate on the page or inherited.
  struct Case {
    std::string entries, parent;
    double shown_width, shown_height;
  } cases[] = {
      {"/MediaBox [0 0 300 400] /CropBox [50 50 250 350]", "", 200, 300},
      {"/MediaBox [0 0 300 400] /CropBox [50 50 250 350]", "/Rotate 90", 300, 200},
      {"/MediaBox [0 0 300 400] /CropBox [50 50 250 350] /Rotate 180", "", 200, 300},
      {"/MediaBox [0 0 300 400] /CropBox [50 50 250 350] /Rotate 270", "", 300, 200},
      {"/MediaBox [0 0 300 400] /CropBox [50 50 250 350] /Rotate -90", "", 300, 200},
      // Corners stored swapped, and a crop box reaching past the media box.
      {"/MediaBox [0 0 300 400] /CropBox [250 350 50 50]", "", 200, 300},
      {"/MediaBox [0 0 300 400] /CropBox [250 350 50 50] /Rotate 90", "", 300, 200},
      {"/MediaBox [0 0 200 300] /CropBox [-100 -100 300 400]", "", 200, 300},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries + " " + c.parent);
    const Bytes out = add_ocr_text_layer(pages_pdf({c.entries}, c.parent),
                                         {{1, {{"Findable words", 0.1f, 0.2f, 0.6f, 0.05f}}}});
    const std::string path = dir.file("out.pdf");
    test::write_file(path, out);
    const WordBox box = word_box(path, "Findable");
    ASSERT_GE(box.x_min, 0);
    EXPECT_NEAR(box.x_min, 0.1 * c.shown_width, 1.0);
    // The baseline on the box's bottom edge; descenders reach a little below.
    EXPECT_NEAR(box.y_max, 0.25 * c.shown_height, 3.0);
    EXPECT_GT(box.x_max - box.x_min, 2 * (box.y_max - box.y_min));
    // The glyphs are as tall as the box is as shown.
    EXPECT_NEAR(box.y_max - box.y_min, 0.05 * c.shown_height * 0.92, 0.5 * 0.05 * c.shown_height);
  }
}

}  // namespace
}  // namespace rz::engine
