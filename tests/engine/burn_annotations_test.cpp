/*
 * Checks what becomes of a PDF when a list of marks is drawn into it: which marks count, where
 * they land and what else on the page must stay as it was. A typical test builds a small file in
 * memory, makes marks for it, runs one of three calls (bytes to bytes, bytes to bytes and a file,
 * file to file with a count) and examines the outcome through qpdf, pdftotext, rendered pixels or
 * the reloaded objects. The pixel checks rely on pages rendering at one pixel per point, with y
 * running down from the top.
 */
#include "pdf_engine/annotate/burn_annotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/image/encode.h"
#include "support/data_url.h"
#include "support/image_fixtures.h"
#include "support/raster.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::payload::AnnotationItem;
using rz::pdf::PdfObject;
using rz::test::RawPdf;
using rz::test::Rgb8;

// Pages count from 1, and the box is given in fractions of the page as the reader sees it,
// measured from its top left corner. On a 200 x 300 page, 0.1, 0.1, 0.4, 0.4 is a box of 80 x 120
// points at (20, 30).
AnnotationItem mark(std::uint32_t page, const std::string& kind, float x, float y, float w, float h,
                    const std::string& color = "#ff0000") {
  AnnotationItem a;
  // Marks of one list share this id, so the tests also rely on equal ids not merging or replacing
  // marks.
  a.id = "id";
  a.page = page;
  a.kind = kind;
  a.x = x, a.y = y, a.width = w, a.height = h;
  a.color = color;
  return a;
}

// A page of 200 x 300 points per entry of `rotations`, each showing a word.
Bytes pages_pdf(const std::vector<int>& rotations) {
  RawPdf pdf;
  std::string kids;
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    // Pages take the even numbers from 10 and their content the odd number after each, which
    // leaves 1 to 3 free for the catalog, the page tree and the font. The second page is object 12
    // with content 13.
    const int page = 10 + 2 * static_cast<int>(i);
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Rotate " +
                         std::to_string(rotations[i]) + " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                         std::to_string(page + 1) + " 0 R >>");
    // Other tests depend on this exact place: the baseline lies 20 points above the bottom edge,
    // which is 280 points below the top.
    pdf.stream(page + 1, "", "BT /F1 10 Tf 20 20 Td (Word) Tj ET");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(rotations.size()) + " >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// Gives four bytes a pixel, row by row from the top, with the same alpha throughout. Without
// split_colours the colour is (0, 160, 0), the green that the proportions test searches for in the
// rendered page.
DecodedImage solid_image(std::uint32_t w, std::uint32_t h, std::uint8_t alpha, bool split_colours = false) {
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.layout = PixelLayout::Rgba;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Left half red, right half blue (or all green).
      const bool left = x < w / 2;
      const std::uint8_t r = split_colours ? (left ? 255 : 0) : 0, g = split_colours ? 0 : 160,
                         b = split_colours ? (left ? 0 : 255) : 0;
      image.pixels.insert(image.pixels.end(), {r, g, b, alpha});
    }
  }
  return image;
}

// The data may be a data URL or bare Base64; the soft mask test passes both.
AnnotationItem picture(std::uint32_t page, float x, float y, float w, float h, const std::string& data) {
  auto a = mark(page, "image", x, y, w, h);
  a.image_data = data;
  return a;
}

// Takes a page index from 0, unlike the page numbers of marks. It returns whatever XObjects the
// page has, so it gives just the drawn pictures only for pages that had none before, such as those
// of pages_pdf.
std::vector<PdfObject> images_of(PdfDocument& document, int page_index) {
  std::vector<PdfObject> result;
  const PdfObject xobjects = document.pages()[page_index].get("Resources").get("XObject");
  for (const auto& key : xobjects.keys()) result.push_back(xobjects.get(key));
  return result;
}

// The input is no PDF, so getting it back unchanged shows that it was not loaded. The same bytes
// with a single mark do have to be loaded, and that throws.
TEST(BurnAnnotations, EmptyListHandsTheInputBackUnparsed) {
  const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  EXPECT_EQ(burn_annotations(junk, {}), junk);
  EXPECT_THROW(burn_annotations(junk, {mark(1, "rect", 0, 0, 1, 1)}), EngineError);
}

// Unlike burn_annotations, the saving call loads its input even when the list is empty: the
// one-byte input at the end throws although there is nothing to draw.
TEST(BurnAnnotations, SaveWritesTheFileAndAnswersTheSameBytes) {
  rz::test::TempDir dir;
  const std::string out = dir.file("saved.pdf");
  const Bytes input = pages_pdf({0});
  // Both rounds save to the same path, so the second also shows that an existing file is replaced.
  for (const AnnotationList& list :
       {AnnotationList{}, AnnotationList{mark(1, "rect", 0.1f, 0.1f, 0.5f, 0.5f)}}) {
    const Bytes answer = burn_annotations_save(input, list, out);
    EXPECT_EQ(answer, rz::test::read_file(out));
    EXPECT_TRUE(rz::test::qpdf_check(out));
    // Nothing to draw into a sound file: its own bytes are the save.
    EXPECT_EQ(answer == input, list.empty());
  }
  // A load failure writes nothing.
  EXPECT_THROW(burn_annotations_save(Bytes{'x'}, {}, dir.file("never.pdf")), EngineError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.pdf")));
}

// A mark that cannot be drawn is passed over without an error, and the returned number tells how
// many were drawn.
TEST(BurnAnnotations, CountLeavesOutWhatIsNotDrawn) {
  rz::test::TempDir dir;
  rz::test::write_file(dir.file("in.pdf"), pages_pdf({0, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto ink = mark(1, "ink", 0, 0, 0, 0);
  // A single point makes no line, so this mark adds nothing to the count.
  ink.points = std::vector<rz::payload::AnnotationPoint>{{0.1f, 0.1f}};
  // Two of these eight are drawn, the first rect and the ellipse. The others fall out for page 0,
  // page 3 of a two-page file, a kind in the wrong case, an x that is not a number, too few points
  // and an unknown kind.
  const AnnotationList list = {
      mark(1, "rect", 0.1f, 0.1f, 0.2f, 0.2f),  mark(0, "rect", 0.1f, 0.1f, 0.2f, 0.2f),
      mark(3, "rect", 0.1f, 0.1f, 0.2f, 0.2f),  mark(1, "Rect", 0.1f, 0.1f, 0.2f, 0.2f),
      mark(1, "rect", nan, 0.1f, 0.2f, 0.2f),   ink,
      mark(2, "bogus", 0.1f, 0.1f, 0.2f, 0.2f), mark(1, "ellipse", 0.1f, 0.1f, 0.2f, 0.2f),
  };
  EXPECT_EQ(burn_annotations_file(dir.file("in.pdf"), dir.file("out.pdf"), list), 2u);
  // With no marks the output file is still written, as the qpdf check on it below needs.
  EXPECT_EQ(burn_annotations_file(dir.file("in.pdf"), dir.file("empty.pdf"), {}), 0u);
  EXPECT_TRUE(rz::test::qpdf_check(dir.file("out.pdf")));
  EXPECT_TRUE(rz::test::qpdf_check(dir.file("empty.pdf")));

  // The page whose only mark has an unknown kind gets the font and no new content.
  auto doc = load_document_file(dir.file("out.pdf"));
  const PdfObject second = doc.pages()[1];
  EXPECT_TRUE(second.get("Resources").get("Font").has("QuorvaF1"));
  EXPECT_TRUE(second.get("Contents").is_stream());
  // Page 1 began with one stream and now has an array, since its drawing was added beside the
  // original content. The single stream on page 2 is thus the sign that nothing was added there.
  EXPECT_TRUE(doc.pages()[0].get("Contents").is_array());
}

TEST(BurnAnnotations, RedactionsWithoutAreaTakeNothing) {
  rz::test::TempDir dir;
  rz::test::write_file(dir.file("in.pdf"), pages_pdf({0}));
  // "Word" stands at x 20, baseline 20 of the 200 x 300 page: boxes across it
  // of no width and of no height.
  const AnnotationList list = {mark(1, "redact", 0.125f, 0.9f, 0, 0.05f, "#000000"),
                               mark(1, "redact", 0.05f, 0.92f, 0.3f, 0, "#000000")};
  EXPECT_EQ(burn_annotations_file(dir.file("in.pdf"), dir.file("out.pdf"), list), 0u);
  EXPECT_NE(rz::test::pdftotext(dir.file("out.pdf")).find("Word"), std::string::npos);
}

// The box is 120 points wide, so the first two words, at 134 points, need a line break between
// them. Capitals are wide, and a wrap that assumed an average letter width would let them run over
// the edge.
TEST(BurnAnnotations, TextMarksOfCapitalsStayInsideTheirBox) {
  rz::test::TempDir dir;
  rz::test::write_file(dir.file("in.pdf"), pages_pdf({0}));
  // A box from x 20 to 140 on the 200-point page; at 20 points "WIDE WORDS"
  // alone is 134 points.
  auto text = mark(1, "text", 0.1f, 0.1f, 0.6f, 0.5f, "#000000");
  text.text = "WIDE WORDS HERE AND MORE WIDE WORDS";
  text.font_size = 20;
  ASSERT_EQ(burn_annotations_file(dir.file("in.pdf"), dir.file("out.pdf"), {text}), 1u);
  const auto r = rz::test::run_program({"pdftotext", "-bbox", dir.file("out.pdf"), "-"});
  int words = 0;
  for (std::size_t at = r.out.find("xMax=\""); at != std::string::npos; at = r.out.find("xMax=\"", at + 1)) {
    // The 6 skips the characters of xMax=" and strtod stops by itself at the closing quote.
    const double x_max = std::strtod(r.out.c_str() + at + 6, nullptr);
    const std::size_t word_end = r.out.find("</word>", at);
    // The word stands between the end of its opening tag and the closing tag, hence the search for
    // the next angle bracket from the attribute onwards.
    const std::string word = r.out.substr(r.out.find('>', at) + 1, word_end - r.out.find('>', at) - 1);
    if (word == "Word") continue;  // the page's own
    ++words;
    // The right edge is at 140; half a point is left for rounding.
    EXPECT_LE(x_max, 140.5) << word;
  }
  // The text has seven words. A word lost at a line break would lower the count, and one split in
  // two would raise it.
  EXPECT_EQ(words, 7);
}

TEST(BurnAnnotations, MissingInputFileIsAnIoError) {
  try {
    // An empty list does not spare this call from reading its input, so the missing file is still
    // noticed. Error 2 is the system's code for a file that does not exist.
    burn_annotations_file("/nonexistent/in.pdf", "/nonexistent/out.pdf", {});
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Io);
    EXPECT_NE(e.display().find("(os error 2)"), std::string::npos);
  }
}

TEST(BurnAnnotations, PicturesOnTurnedPagesAndWithTheirOwnRotationLookAsSeen) {
  rz::test::TempDir dir;
  const std::string split = rz::test::data_url(encode_png(solid_image(16, 16, 255, true)));
  auto upright = picture(1, 0.1f, 0.1f, 0.4f, 0.4f, split);
  auto turned = picture(2, 0.1f, 0.1f, 0.4f, 0.4f, split);
  turned.rotation = 90;  // clockwise as seen: the red left half ends up on top
  const std::string out = dir.file("out.pdf");
  rz::test::write_file(out, burn_annotations(pages_pdf({90, 0}), {upright, turned}));
  ASSERT_TRUE(rz::test::qpdf_check(out));

  const auto seen = rz::test::render_page(out, 1);  // 300 x 200
  // The box spans x 30 to 150 and y 20 to 100 as seen. The square picture is fitted to 80 x 80 and
  // centred, so red covers x 50 to 90 and blue 90 to 130. The samples are at (60, 60) and (120,
  // 60).
  EXPECT_TRUE(seen.near(static_cast<int>(0.2f * 300), static_cast<int>(0.3f * 200), {255, 0, 0}));
  EXPECT_TRUE(seen.near(static_cast<int>(0.4f * 300), static_cast<int>(0.3f * 200), {0, 0, 255}));

  const auto rotated = rz::test::render_page(out, 2);  // 200 x 300; box 80 x 120 centred at (60, 90)
  // The picture is 80 x 80 here too, from y 50 to 130, with its halves meeting at y 90. The
  // samples at y 70 and 110 lie in the middle of each half.
  EXPECT_TRUE(rotated.near(60, 90 - 20, {255, 0, 0}));
  EXPECT_TRUE(rotated.near(60, 90 + 20, {0, 0, 255}));
}

TEST(BurnAnnotations, APhotoIsTurnedAsItsExifOrientationAsksLikeTheViewerShowsIt) {
  rz::test::TempDir dir;
  // Stored 16 x 8, red left and blue right; orientation 6 shows it 8 x 16, red on top.
  DecodedImage stored = solid_image(16, 8, 255, true);
  stored.layout = PixelLayout::Rgb;
  Bytes rgb;
  // Drops the alpha byte of each pixel: the end pointer is exclusive, so bytes i to i + 2 are
  // copied. The 512 bytes become 384, which must agree with the Rgb layout set above before the
  // picture is encoded.
  for (std::size_t i = 0; i < stored.pixels.size(); i += 4)
    rgb.insert(rgb.end(), &stored.pixels[i], &stored.pixels[i + 3]);
  stored.pixels = rgb;
  const Bytes photo = rz::test::with_exif_orientation(encode_jpeg(stored, 95), 6, false);
  const std::string out = dir.file("out.pdf");
  // A box of 80 x 120 points at (20, 30) on the 200 x 300 page: the picture is drawn
  // 60 x 120, centred at (60, 90).
  rz::test::write_file(
      out, burn_annotations(pages_pdf({0}),
                            {picture(1, 0.1f, 0.1f, 0.4f, 0.4f, rz::test::data_url(photo, "image/jpeg"))}));
  ASSERT_TRUE(rz::test::qpdf_check(out));
  const auto seen = rz::test::render_page(out, 1);
  // The halves span y 30 to 90 and 90 to 150, and the samples sit in their middles. Were the
  // orientation ignored, the picture would be 80 x 40 from y 70 to 110, and both samples would hit
  // bare paper.
  EXPECT_TRUE(seen.near(60, 90 - 30, {255, 0, 0}));
  EXPECT_TRUE(seen.near(60, 90 + 30, {0, 0, 255}));
}

// The first picture is scaled by 100 / 40 to 100 x 75, the second by 100 / 40 to 75 x 100. The box
// at (20, 30) has its centre at (70, 80), the one at (30, 20) at (80, 70).
TEST(BurnAnnotations, PicturesKeepTheirProportionsCentredInTheirBox) {
  rz::test::TempDir dir;
  // A 4:3 picture in a square box of 100 points, and a 3:4 one on a turned page.
  const std::string wide = rz::test::data_url(encode_png(solid_image(40, 30, 255)));
  const std::string tall = rz::test::data_url(encode_png(solid_image(30, 40, 255)));
  const std::string out = dir.file("out.pdf");
  rz::test::write_file(out, burn_annotations(pages_pdf({0, 90}), {picture(1, 0.1f, 0.1f, 0.5f, 100.0f / 300, wide),
                                                                  picture(2, 0.1f, 0.1f, 100.0f / 300, 0.5f, tall)}));
  ASSERT_TRUE(rz::test::qpdf_check(out));
  // Page 1 is seen 200 x 300, its box at (20, 30); page 2 is seen 300 x 200, at (30, 20).
  for (const auto& [page, expected_w, expected_h, cx, cy] :
       {std::tuple{1, 100, 75, 70, 80}, std::tuple{2, 75, 100, 80, 70}}) {
    SCOPED_TRACE(page);
    const auto seen = rz::test::render_page(out, page);
    // The limits start inside out, so a page without any green gives a negative width and fails
    // the checks instead of passing by chance.
    int left = seen.width, right = -1, top = seen.height, bottom = -1;
    for (int y = 0; y < seen.height; ++y) {
      for (int x = 0; x < seen.width; ++x) {
        if (!seen.near(x, y, {0, 160, 0})) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // Both limits are pixels that belong to the picture, hence the 1 added. The tolerance allows
    // for blended pixels along the edges.
    EXPECT_NEAR(right - left + 1, expected_w, 2);
    EXPECT_NEAR(bottom - top + 1, expected_h, 2);
    EXPECT_NEAR((left + right) / 2.0, cx, 1.5);
    EXPECT_NEAR((top + bottom) / 2.0, cy, 1.5);
  }
}

TEST(BurnAnnotations, TransparentPicturesGetASoftMask) {
  DecodedImage almost = solid_image(4, 4, 255);
  // Index 3 is the alpha of the first pixel. One pixel a single step short of opaque is enough to
  // call for a mask.
  almost.pixels[3] = 254;
  DecodedImage rgb = solid_image(4, 4, 255);
  // 48 bytes are three for each of the 4 x 4 pixels, all of value 200.
  rgb = DecodedImage{4, 4, PixelLayout::Rgb, Bytes(48, 200)};
  struct Case {
    std::string data;
    bool masked;
  };
  const std::vector<Case> cases = {
      {rz::test::data_url(encode_png(solid_image(4, 4, 255))), false},
      {rz::test::data_url(encode_png(almost)), true},
      {rz::test::data_url(encode_jpeg(rgb), "image/jpeg"), false},
      // Without a comma the whole text is the Base64.
      {rz::test::base64_encode(encode_png(solid_image(4, 4, 0))), true},
  };
  for (const auto& c : cases) {
    auto doc = load_document(burn_annotations(pages_pdf({0}), {picture(1, 0, 0, 1, 1, c.data)}));
    const auto images = images_of(doc, 0);
    ASSERT_EQ(images.size(), 1u);
    const PdfObject mask = images[0].get("SMask");
    EXPECT_EQ(mask.is_stream(), c.masked);
    EXPECT_EQ(images[0].get("ColorSpace").name_value(), "DeviceRGB");
    // Colour is kept apart from alpha: 16 pixels give 48 colour bytes whether or not there is a
    // mask, and the mask holds one byte a pixel. The JPEG case gives 48 as well, so the count is
    // of samples and not of the encoded file.
    EXPECT_EQ(images[0].stream_data().size(), 48u);
    if (c.masked) {
      EXPECT_EQ(mask.get("ColorSpace").name_value(), "DeviceGray");
      EXPECT_EQ(mask.stream_data().size(), 16u);
    }
  }
}

// Bad picture data is treated more strictly than the marks that are merely left out of the count:
// it throws even though a drawable rect comes first in the list.
TEST(BurnAnnotations, PictureFailuresEndTheCall) {
  struct Case {
    std::optional<std::string> data;
    EngineError::Kind kind;
    std::string message;
  };
  // The steps fail in turn: no data at all, characters outside the Base64 alphabet, and valid
  // Base64 whose three zero bytes are no image.
  const std::vector<Case> cases = {
      {std::nullopt, EngineError::Kind::InvalidOperation,
       "Invalid operation: Signature or image annotation missing imageData"},
      {"data:image/png;base64,@@@@", EngineError::Kind::Base64, "Base64 decode error: "},
      {"data:image/png;base64,AAAA", EngineError::Kind::Image, "Image processing error: "},
  };
  for (const auto& c : cases) {
    auto a = mark(1, "signature", 0, 0, 1, 1);
    a.image_data = c.data;
    try {
      burn_annotations(pages_pdf({0}), {mark(1, "rect", 0, 0, 1, 1), a});
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.display().substr(0, c.message.size()), c.message);
    }
  }
}

// New names go on from the highest number the page already uses: with 1 and 7 taken, the two
// pictures become 8 and 9, and the gap from 2 to 6 is not filled. A name that ends in a letter is
// left in place and does not disturb the numbering.
TEST(BurnAnnotations, PictureNamesNeverReplaceOnesThePageHas) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] "
             "/Resources << /XObject << /QuorvaImg1 4 0 R /QuorvaImg7 4 0 R /QuorvaImgX 4 0 R >> >> >>");
  pdf.stream(4,
             "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
             std::string(1, '\0'));
  // This page has no resources of its own, so the dictionary that holds its picture has to be
  // created.
  pdf.object(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  pdf.end_revision("/Root 1 0 R");
  const std::string png = rz::test::data_url(encode_png(solid_image(2, 2, 255)));
  auto a = picture(1, 0, 0, 1, 1, png);
  // The opacity tells the two pictures of page 1 apart in the stream below: the half opaque one
  // selects a graphics state first, the opaque one selects none, and list order is kept.
  a.opacity = 0.5f;
  auto doc = load_document(
      burn_annotations(pdf.bytes(), {picture(2, 0, 0, 1, 1, png), a, picture(1, 0, 0, 1, 1, png)}));
  const PdfObject first = doc.pages()[0].get("Resources").get("XObject");
  EXPECT_TRUE(first.has("QuorvaImg1") && first.has("QuorvaImg7") && first.has("QuorvaImgX"));
  // Width tells old from new: the page's own image is 1 pixel wide and the added ones are 2.
  EXPECT_EQ(first.get("QuorvaImg1").get("Width").integer_value(), 1);
  EXPECT_EQ(first.get("QuorvaImg8").get("Width").integer_value(), 2);
  EXPECT_EQ(first.get("QuorvaImg9").get("Width").integer_value(), 2);
  // Page 2 comes later in ascending order, so its counter is past page 1's.
  EXPECT_TRUE(doc.pages()[1].get("Resources").get("XObject").has("QuorvaImg10"));
  // The page had no content, so the drawing is its only stream.
  EXPECT_EQ(doc.pages()[0].get("Contents").stream_data(),
            "q /QuorvaGS50 gs 100.00 0 0 100.00 0.00 0.00 cm /QuorvaImg8 Do Q\n"
            "q 100.00 0 0 100.00 0.00 0.00 cm /QuorvaImg9 Do Q\n");
}

TEST(BurnAnnotations, MarksOfOnePageNeverShowOnAnother) {
  // The pages share one content stream and one resource dictionary. The page
  // tree lists page object 3 twice: two pages, the second a copy.
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 3 0 R 5 0 R] /Count 3 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources 7 0 R /Contents 4 0 R >>");
  pdf.object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources 7 0 R /Contents 4 0 R >>");
  pdf.stream(4, "", "0 0 1 rg 0 0 10 10 re f");
  pdf.object(7, "<< /ProcSet [/PDF] >>");
  pdf.end_revision("/Root 1 0 R");
  rz::test::TempDir dir;
  const std::string out = dir.file("out.pdf");
  rz::test::write_file(out, burn_annotations(pdf.bytes(), {mark(1, "highlight", 0.2f, 0.2f, 0.6f, 0.6f)}));
  ASSERT_TRUE(rz::test::qpdf_check(out));
  const auto marked = rz::test::render_page(out, 1);
  // The highlight covers 20 to 80 in both directions, so the centre is no longer white. The blue
  // square of the shared content stays clear of it, in the bottom left corner.
  EXPECT_FALSE(marked.near(50, 50, {255, 255, 255}, 5));
  auto doc = load_document_file(out);
  ASSERT_EQ(doc.page_count(), 3u);
  for (int page = 2; page <= 3; ++page) {
    const auto other = rz::test::render_page(out, page);
    EXPECT_TRUE(other.near(50, 50, {255, 255, 255}, 5)) << page;
    // The square is drawn from 0 to 10 above the bottom edge, which puts its middle at y 95 in the
    // rendered page.
    EXPECT_TRUE(other.near(5, 95, {0, 0, 255}, 5)) << page;
    EXPECT_EQ(doc.pages()[page - 1].get("Contents").stream_data(), "0 0 1 rg 0 0 10 10 re f");
    // A graphics state added to the shared dictionary in place, and not to a copy for page 1,
    // would turn up here.
    EXPECT_FALSE(doc.pages()[page - 1].get("Resources").has("ExtGState"));
  }
}

}  // namespace
}  // namespace rz::engine
