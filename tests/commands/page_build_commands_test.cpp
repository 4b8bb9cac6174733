// The page-building and OCR commands as the page calls them, through
// rovozirov-invoke, checked with second readers (pdfinfo, pdftotext, pdftoppm).

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "payload/json/parse.h"
#include "payload/json/writer.h"
#include "payload/records/ocr_line_box_json.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/image_fixtures.h"
#include "support/raster.h"
#include "support/text_page.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using engine::DecodedImage;
using engine::PixelLayout;
using rz::test::Rgb8;
using rz::test::RunResult;
using rz::test::TempDir;

// Runs the image-to-PDF, text-to-PDF and OCR commands through the command-line tool and checks the
// documents they answer with independent PDF readers. Inputs are made in memory, so the expected
// colours, sizes and texts are known in advance. File commands write into a temporary folder that
// is then inspected, while in-memory commands answer bytes that a test saves before qpdf or
// poppler can read them. The OCR test chains commands: the boxes recognised in a picture are
// passed on unchanged as the text layer for a PDF made from the same picture.
constexpr Rgb8 kWhite{255, 255, 255};

// Builds a picture of one colour by appending one RGB triple per pixel. The width is widened to
// size_t before the multiplication, so the pixel count is not computed in 32 bits.
DecodedImage solid(std::uint32_t width, std::uint32_t height, Rgb8 c) {
  DecodedImage image{width, height, PixelLayout::Rgb, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                             static_cast<std::uint8_t>(c.b)});
  }
  return image;
}

// Each line: (page, x, y in points from the top-left at 72 dpi, colour expected).
struct Probe {
  // The page counts from 1, so the lookup in the rendered pages subtracts 1. At 72 dpi one pixel
  // is one point, which lets layout positions in points be used directly as pixel positions.
  int page, x, y;
  Rgb8 colour;
};

// Each picture is scaled to fit a 547 x 794 area, which is the 595 x 842 page less 24 points on
// each side, and is then centred. The 40 x 20 PNG, for example, is limited by its width: 547 x
// 273.5, with its top at (842 - 273.5) / 2 = 284.25.
TEST(ImagesToPdf, FivePicturesOfEveryFormatAreFittedAndCentredOnA4) {
  TempDir dir;
  // PNG 40 x 20: left half opaque red, right half fully transparent black.
  DecodedImage half{40, 20, PixelLayout::Rgba, {}};
  // The transparent half is black underneath, so an image whose alpha is ignored shows black at
  // (450, 421) where the probe wants the white page.
  for (int i = 0; i < 40 * 20; ++i) {
    const bool left = i % 40 < 20;
    half.pixels.insert(half.pixels.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0, 0,
                                           static_cast<std::uint8_t>(left ? 255 : 0)});
  }
  test::write_file(dir.file("a.png"), engine::encode_png(half));
  // JPEG 100 x 300 green: 264.67 x 794 at x 165.17.
  test::write_file(dir.file("b.JPG"), engine::encode_jpeg(solid(100, 300, {0, 200, 0}), 95));
  // GIF 50 x 50 blue: 547 x 547 at y 147.5.
  test::GifSpec gif;
  // The frame fills the whole GIF screen, so no uncovered border can affect the fitted size.
  gif.screen_width = gif.width = 50;
  gif.screen_height = gif.height = 50;
  // All indices below are 0, which selects blue. The black entry is there because a GIF colour
  // table has at least two entries.
  gif.palette = {{0, 0, 255}, {0, 0, 0}};
  gif.indices.assign(50 * 50, 0);
  test::write_file(dir.file("c.gif"), test::encode_gif(gif));
  // WebP 60 x 30 yellow: 547 x 273.5 at y 284.25.
  test::write_file(dir.file("d.webp"), test::encode_webp(solid(60, 30, {255, 255, 0}), true));
  // BMP 30 x 60 magenta (24-bit, rows from the bottom): 397 x 794 at x 99.
  test::BmpSpec bmp;
  bmp.width = 30;
  bmp.height = 60;
  for (int row = 0; row < 60; ++row) {
    // Magenta has equal red and blue, so these bytes read the same in BMP's blue-green-red order.
    for (int x = 0; x < 30; ++x) bmp.rows.insert(bmp.rows.end(), {255, 0, 255});
    // BMP rows are padded to a multiple of four bytes: 30 pixels take 90 bytes, and two zeros make
    // 92.
    bmp.rows.insert(bmp.rows.end(), {0, 0});
  }
  test::write_file(dir.file("e.bmp"), test::build_bmp(bmp));

  const std::string out = dir.file("out.pdf");
  const auto r = rz::test::invoke("images_to_pdf",
                                  R"({"imagePaths":)" +
                                      rz::test::json_quoted_list({dir.file("a.png"), dir.file("b.JPG"), dir.file("c.gif"),
                                                   dir.file("d.webp"), dir.file("e.bmp")}) +
                                      R"(,"outputPath":)" + rz::test::json_quoted(out) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  // The answer is the number of pages, one for each picture.
  EXPECT_EQ(r.out, "5\n");
  ASSERT_TRUE(rz::test::qpdf_check(out));
  // Most probes come in pairs a few points either side of an expected edge, so both a wrong size
  // and a wrong offset show up. On page 2 the picture spans x 165.17 to 429.83, hence 168 and 427
  // are green while 162 and 433 are white.
  const Probe probes[] = {
      {1, 100, 300, {255, 0, 0}},   {1, 100, 280, kWhite},      {1, 100, 562, kWhite},
      {1, 450, 421, kWhite},        {1, 27, 421, {255, 0, 0}},  {1, 20, 421, kWhite},
      {2, 297, 421, {0, 200, 0}},   {2, 168, 421, {0, 200, 0}}, {2, 162, 421, kWhite},
      {2, 427, 421, {0, 200, 0}},   {2, 433, 421, kWhite},      {2, 297, 27, {0, 200, 0}},
      {2, 297, 20, kWhite},         {3, 297, 151, {0, 0, 255}}, {3, 297, 144, kWhite},
      {3, 297, 691, {0, 0, 255}},   {3, 297, 698, kWhite},      {3, 27, 421, {0, 0, 255}},
      {4, 297, 421, {255, 255, 0}}, {4, 297, 280, kWhite},      {4, 297, 562, kWhite},
      {5, 102, 421, {255, 0, 255}}, {5, 96, 421, kWhite},       {5, 493, 421, {255, 0, 255}},
      {5, 499, 421, kWhite},
  };
  // Each page is rendered once and kept, as several probes read the same page.
  std::vector<test::Raster> pages;
  for (int page = 1; page <= 5; ++page) {
    pages.push_back(test::render_page(out, page));
    EXPECT_EQ(pages.back().width, 595);
    EXPECT_EQ(pages.back().height, 842);
  }
  for (const Probe& p : probes) {
    const test::Raster& raster = pages[static_cast<std::size_t>(p.page - 1)];
    const Rgb8 got = raster.at(p.x, p.y);
    // The comparison allows a tolerance because the JPEG page and the rendering itself may shift a
    // colour slightly.
    EXPECT_TRUE(raster.near(p.x, p.y, p.colour))
        << "page " << p.page << " at " << p.x << "," << p.y << ": " << got.r << " " << got.g << " " << got.b;
  }

  // An empty list is refused with status 1 instead of producing a document without pages.
  const auto none = rz::test::invoke("images_to_pdf",
                                     R"({"imagePaths":[],"outputPath":)" + rz::test::json_quoted(out) + "}");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Invalid operation: Please select at least one image file\n");
}

// The fixed colour is the one the rendered page is probed for below, so change both together.
std::string jpeg_url(std::uint32_t w, std::uint32_t h) {
  return test::data_url(engine::encode_jpeg(solid(w, h, {40, 90, 200}), 90), "image/jpeg");
}

// The page width is fixed and the height follows from the picture: 595 * 330 / 255 is exactly 770,
// and 595 * 150 / 300 is 297.5, for which the expected page size reads 297.
TEST(JpegPagesToPdf, PagesAre595WideInTheImagesAspect) {
  TempDir dir;
  const std::string urls = rz::test::json_quoted_list({jpeg_url(255, 330), jpeg_url(300, 150)});
  // The request goes through standard input, since data URLs can outgrow what a command-line
  // argument may hold.
  const auto r = rz::test::invoke_stdin("jpeg_pages_to_pdf_mem", R"({"jpegDataUrls":)" + urls + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = dir.file("mem.pdf");
  test::write_file(out, rz::test::answered_bytes(r));
  ASSERT_TRUE(test::qpdf_check(out));
  // With a page range, pdfinfo prints one size line per page. The searched texts contain its
  // column padding, so their spaces matter.
  const auto info = test::run_program({"pdfinfo", "-f", "1", "-l", "2", out}).out;
  EXPECT_NE(info.find("Page    1 size:  595 x 770 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  595 x 297 pts"), std::string::npos) << info;
  EXPECT_TRUE(test::render_page(out, 2).near(297, 148, {40, 90, 200}));

  // To a file: the answer is the size written.
  const std::string file = dir.file("file.pdf");
  const auto written =
      rz::test::invoke_stdin("jpeg_pages_to_pdf", R"({"jpegDataUrls":)" + urls + R"(,"outputPath":)" +
                                                      rz::test::json_quoted(file) + "}");
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, std::to_string(std::filesystem::file_size(file)) + "\n");

  // A readable picture of another format must still be refused, and the message names the format
  // found.
  const std::string png = test::data_url(engine::encode_png(solid(10, 10, {1, 1, 1})));
  const auto refused =
      rz::test::invoke_stdin("jpeg_pages_to_pdf_mem", R"({"jpegDataUrls":)" + rz::test::json_quoted_list({png}) + "}");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Image processing error: the page image is a PNG image, not a JPEG\n");
  EXPECT_EQ(rz::test::call_command("jpeg_pages_to_pdf_mem", R"({"jpegDataUrls":[]})").text,
            "Invalid operation: No pages provided");
  // The page list is empty here too, but the missing key is what gets reported: arguments are read
  // before the list is judged.
  EXPECT_EQ(
      rz::test::call_command("jpeg_pages_to_pdf", R"({"jpegDataUrls":[]})").text,
      "Invalid argument `outputPath` for command `jpeg_pages_to_pdf`: command `jpeg_pages_to_pdf` is missing "
      "required key `outputPath`");
}

// The first text is one long line that has to wrap, and the second is sixty short lines that have
// to run over onto another page. One page for the former and two for the latter give the three
// pages expected.
TEST(CreateOcrPdfMem, WrapsAndPaginatesThePageTexts) {
  std::string paragraph;
  for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + " ";
  std::string many;
  for (int i = 1; i <= 60; ++i) many += "line" + std::to_string(i) + "\n";
  const auto r =
      rz::test::invoke_stdin("create_ocr_pdf_mem", R"({"pages":)" + rz::test::json_quoted_list({paragraph, many}) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  const std::string out = dir.file("out.pdf");
  test::write_file(out, rz::test::answered_bytes(r));
  ASSERT_TRUE(test::qpdf_check(out));
  EXPECT_NE(test::pdfinfo(out).find("Pages:           3"), std::string::npos);
  // The paragraph breaks at the right margin: word0 .. word13 are 483.6 points
  // in 11-point Helvetica, one more word would make 522.7 of the 505.
  const std::string first = test::pdftotext(out, 1);
  // The expected first line is cut just before the space in front of word14, so a break one word
  // earlier or later fails.
  EXPECT_EQ(first.substr(0, first.find('\n')), paragraph.substr(0, paragraph.find(" word14")));
  EXPECT_NE(first.find("word39"), std::string::npos);
  EXPECT_NE(test::pdftotext(out, 2).find("line52"), std::string::npos);
  EXPECT_EQ(test::pdftotext(out, 2).find("line53"), std::string::npos);
  EXPECT_NE(test::pdftotext(out, 3).find("line60"), std::string::npos);

  // One element of the wrong type rejects the whole list, even though the first element is a valid
  // string.
  EXPECT_EQ(rz::test::call_command("create_ocr_pdf_mem", R"({"pages":["a",5]})").text,
            "Invalid argument `pages` for command `create_ocr_pdf_mem`: invalid type: integer `5`, expected "
            "a string");
}

// Keeps the order of the JSON array, which lets the caller match box i with the i-th line it drew.
std::vector<payload::OcrLineBox> read_boxes(const std::string& json) {
  std::vector<payload::OcrLineBox> out;
  const auto value = payload::parse_json(json);
  const payload::JsonView list(value);
  for (std::size_t i = 0; i < list.array_size(); ++i)
    out.push_back(payload::read_ocr_line_box(list.element(i)));
  return out;
}

// Follows one page through the whole chain: drawn text becomes a PNG, the PNG becomes boxes and
// plain text, the same picture becomes a PDF without text, and the boxes are laid over that PDF.
// The result must be searchable and look the same as before.
TEST(OcrCommands, RecognisedBoxesMakeAPictureOnlyPageSearchable) {
  const std::vector<std::string> lines = {"Quarterly report", "Payment received", "Account balance"};
  test::TextPageLayout layout;
  layout.height_pt = 420;
  const Bytes png = test::render_text_page_png(lines, layout, 150);
  const std::string url = test::data_url(png);

  const auto r = rz::test::invoke_stdin("windows_native_ocr_boxes",
                                        R"({"pngDataUrl":)" + rz::test::json_quoted(url) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<payload::OcrLineBox> boxes = read_boxes(r.out);
  // This has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(boxes.size(), lines.size()) << r.out;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes[i].text, lines[i]);
    // Positions and sizes are fractions of the picture, not pixels.
    for (float v : {boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
    if (i > 0) {
      // y grows downwards, so each line must start below the bottom of the line before it. This
      // checks both reading order and that the boxes do not overlap.
      EXPECT_GT(boxes[i].y, boxes[i - 1].y + boxes[i - 1].height);
    }
  }
  const auto text =
      rz::test::invoke_stdin("windows_native_ocr", R"({"pngDataUrl":)" + rz::test::json_quoted(url) + "}");
  ASSERT_EQ(text.status, 0) << text.err;
  // The plain text answer is a single JSON string, with the lines joined by newlines and none
  // after the last.
  EXPECT_EQ(text.out, rz::test::json_quoted(lines[0] + "\n" + lines[1] + "\n" + lines[2]) + "\n");

  // The page as a picture only, then the boxes laid over it.
  const Bytes jpeg = engine::encode_jpeg(engine::image_to_rgb8(engine::decode_image_bytes(png)), 92);
  const auto picture =
      rz::test::invoke_stdin("jpeg_pages_to_pdf_mem",
                             R"({"jpegDataUrls":)" + rz::test::json_quoted_list({test::data_url(jpeg, "image/jpeg")}) + "}");
  ASSERT_EQ(picture.status, 0) << picture.err;
  const Bytes picture_pdf = rz::test::answered_bytes(picture);
  // Page boxes are pairs of a page number, counted from 1, and a list of boxes. The OCR answer is
  // pasted in as it came, which proves that the two commands share one box format.
  const auto layered = rz::test::invoke_stdin(
      "embed_ocr_text_layer_mem",
      R"({"pdfBytes":)" + rz::test::json_bytes(picture_pdf) + R"(,"pageBoxes":[[1,)" + r.out + "]]}");
  ASSERT_EQ(layered.status, 0) << layered.err;

  TempDir dir;
  test::write_file(dir.file("picture.pdf"), picture_pdf);
  test::write_file(dir.file("layered.pdf"), rz::test::answered_bytes(layered));
  ASSERT_TRUE(test::qpdf_check(dir.file("layered.pdf")));
  // pdftotext ends each page with a form feed, so a lone one means that the page has no text.
  EXPECT_EQ(test::pdftotext(dir.file("picture.pdf")), "\f");
  const std::string found = test::pdftotext(dir.file("layered.pdf"));
  for (const std::string& line : lines) EXPECT_NE(found.find(line), std::string::npos) << found;
  const test::Raster before = test::render_page(dir.file("picture.pdf"), 1);
  const test::Raster after = test::render_page(dir.file("layered.pdf"), 1);
  // Without this, two empty rasters would compare equal and the next check would pass for nothing.
  ASSERT_GT(before.width, 0);
  // Equal pixels show that the added text is invisible.
  EXPECT_EQ(before.rgb, after.rgb);
}

// Two recognitions run at once on different pictures, so any mixing of their inputs or answers
// would give one call the other's text.
TEST(OcrCommands, CallsStartedTogetherEachAnswerForTheirOwnImage) {
  test::TextPageLayout layout;
  layout.height_pt = 200;
  const std::string first = test::data_url(test::render_text_page_png({"FIRST IMAGE"}, layout, 150));
  const std::string second = test::data_url(test::render_text_page_png({"SECOND PICTURE"}, layout, 150));
  // The async policy forces a thread for each call. A deferred call would only run inside get(),
  // one after the other, and test no overlap. The lambdas borrow the URLs by reference, which are
  // declared first and so outlive both futures.
  auto a = std::async(std::launch::async, [&] {
    return rz::test::call_command("windows_native_ocr",
                                  R"({"pngDataUrl":)" + rz::test::json_quoted(first) + "}");
  });
  auto b = std::async(std::launch::async, [&] {
    return rz::test::call_command("windows_native_ocr",
                                  R"({"pngDataUrl":)" + rz::test::json_quoted(second) + "}");
  });
  EXPECT_EQ(a.get().text, rz::test::json_quoted("FIRST IMAGE"));
  EXPECT_EQ(b.get().text, rz::test::json_quoted("SECOND PICTURE"));
}

TEST(OcrCommands, ArgumentsAreCheckedBeforeAnyWork) {
  // One byte is no PDF, yet the error names the page boxes, so their shape is checked before the
  // document is opened. Searching backwards from position 0 makes this a prefix test that leaves
  // the rest of the message free.
  EXPECT_EQ(rz::test::call_command("embed_ocr_text_layer_mem", R"({"pdfBytes":[37],"pageBoxes":[{"a":1}]})")
                .text.rfind("Invalid argument `pageBoxes` for command `embed_ocr_text_layer_mem`: ", 0),
            0u);
  // The symbol is reported by its character code: '@' is 64 in ASCII.
  EXPECT_EQ(rz::test::call_command("windows_native_ocr_boxes", R"({"pngDataUrl":"@@@@"})").text,
            "Base64 decode error: Invalid symbol 64, offset 0.");
}

}  // namespace
}  // namespace rz::commands
