// New documents of picture pages: image files to A4 pages, and JPEG page
// images to pages as wide as A4 and as tall as their aspect asks. Checked by
// rendering with a second reader.

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_engine/compose/images_to_pdf.h"
#include "pdf_engine/compose/jpeg_pages.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/encode.h"
#include "support/data_url.h"
#include "support/engine_errors.h"
#include "support/image_fixtures.h"
#include "support/raster.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using test::Rgb8;

constexpr Rgb8 kWhite{255, 255, 255};

// Pixels are packed as three bytes each, row after row with no padding, so the buffer holds width
// x height x 3 bytes. The casts are needed because the braced byte list accepts no narrowing of
// the colour's components.
DecodedImage solid(std::uint32_t width, std::uint32_t height, Rgb8 colour) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::Rgb;
  // One factor is widened before multiplying, so the pixel count is not worked out in 32 bits.
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    image.pixels.insert(image.pixels.end(),
                        {static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                         static_cast<std::uint8_t>(colour.b)});
  }
  return image;
}

// Cuts the line from its label up to the line break. Without the label the result is empty, so a
// search in it fails the calling test instead of throwing.
std::string page_size_line(const std::string& pdf_path) {
  const std::string info = test::pdfinfo(pdf_path);
  const auto at = info.find("Page size:");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

// The PNG is passed twice around the JPEG, so pages 1 and 3 must look alike and page 2 must be
// green: neither sorting nor merging equal paths would pass.
TEST(ImagesToPdf, TransparentPixelsBecomeWhiteAndOrderAndDuplicatesAreKept) {
  test::TempDir dir;
  // Left half opaque blue, right half fully transparent black.
  DecodedImage half;
  half.width = 40;
  half.height = 20;
  half.layout = PixelLayout::Rgba;
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      if (x < 20) {
        // Four bytes per pixel, alpha last. The transparent half is black underneath, so dropping
        // the alpha instead of blending it with white would show black at the second point.
        half.pixels.insert(half.pixels.end(), {0, 0, 255, 255});
      } else {
        half.pixels.insert(half.pixels.end(), {0, 0, 0, 0});
      }
    }
  }
  const std::string png = dir.file("half.png");
  test::write_file(png, encode_png(half));
  const std::string green = dir.file("green.jpg");
  test::write_file(green, encode_jpeg(solid(30, 30, {0, 200, 0})));
  const std::string out = dir.file("out.pdf");

  EXPECT_EQ(write_images_pdf({png, green, png}, out), 3u);
  EXPECT_TRUE(test::qpdf_check(out));
  // 40 x 20 fills the width: 547 x 273.5 at (24, 284.25); the right half is white.
  for (int page : {1, 3}) {
    // The picture spans x 24 to 571 and its halves meet at 297.5, so x 150 lies in the blue half
    // and x 450 in the transparent one. 421 is half of the page height of 842.
    const test::Raster r = test::render_page(out, page);
    EXPECT_TRUE(r.near(150, 421, {0, 0, 255})) << page;
    EXPECT_TRUE(r.near(450, 421, kWhite)) << page;
  }
  EXPECT_TRUE(test::render_page(out, 2).near(297, 421, {0, 200, 0}));
}

// The box is A4 less 24 points on each side, 547 x 794, and the smaller of the two scales wins.
// For 2480 x 3508 the width allows 0.2206 and the height 0.2263, so the picture becomes 547 x
// 773.74 and starts at (842 - 773.74) / 2 = 34.13.
TEST(ImagesToPdf, ScalesUpOrDownToTheMarginBox) {
  test::TempDir dir;
  // The files are named by width alone, so the widths must differ or one picture would overwrite
  // another.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1000, 500}, {100, 100}, {2480, 3508}};
  std::vector<std::string> paths;
  for (const auto& [w, h] : sizes) {
    paths.push_back(dir.file(std::to_string(w) + ".png"));
    test::write_file(paths.back(),
                     encode_png(DecodedImage{w, h, PixelLayout::Gray, Bytes(std::size_t{w} * h, 128)}));
  }
  const std::string out = dir.file("out.pdf");
  ASSERT_EQ(write_images_pdf(paths, out), 3u);
  PdfDocument document = load_document_file(out);
  const auto pages = document.pages();
  // The matrix scales the unit square of the image to its size in points and moves it to its lower
  // left corner. The strings are compared whole, so two decimals, the spacing and the /ImN
  // numbering by page are all fixed here.
  EXPECT_EQ(pages[0].get("Contents").stream_data(), "q 547.00 0 0 273.50 24.00 284.25 cm /Im1 Do Q\n");
  EXPECT_EQ(pages[1].get("Contents").stream_data(), "q 547.00 0 0 547.00 24.00 147.50 cm /Im2 Do Q\n");
  EXPECT_EQ(pages[2].get("Contents").stream_data(), "q 547.00 0 0 773.74 24.00 34.13 cm /Im3 Do Q\n");
  // Grey pixels are written as 8-bit RGB at full size.
  const PdfObject image = pages[2].get("Resources").get("XObject").get("Im3");
  EXPECT_TRUE(image.stream_dict().get("ColorSpace").is_name("DeviceRGB"));
  EXPECT_EQ(image.stream_dict().get("Width").integer_value(), 2480);
  // The decoded stream has three bytes for each source pixel, 26,099,520 in all: the picture is
  // scaled by the matrix and not resampled.
  EXPECT_EQ(image.stream_data().size(), 2480u * 3508 * 3);
}

// The target exists beforehand, so a writer that opened or emptied it before all pictures were
// read would be caught by the comparison at the end.
TEST(ImagesToPdf, RefusalsLeaveTheTargetAsItWas) {
  test::TempDir dir;
  const std::string out = dir.file("out.pdf");
  test::write_file(out, std::string("old contents"));
  const std::string good = dir.file("good.png");
  test::write_file(good, encode_png(solid(4, 4, {9, 9, 9})));
  const std::string no_extension = dir.file("picture");
  // The bytes are a valid PNG. The refusal therefore comes from the name without an extension, not
  // from the contents.
  test::write_file(no_extension, encode_png(solid(4, 4, {9, 9, 9})));
  const std::string broken = dir.file("broken.png");
  test::write_file(broken, std::string("not a png"));

  EXPECT_EQ(rz::test::engine_error_of([&] { write_images_pdf({}, out); }),
            "Invalid operation: Please select at least one image file");
  // Each bad path follows a good one, so the failure comes after a picture that could be used, and
  // still no partial document may replace the target.
  for (const std::string& bad : {no_extension, broken, dir.file("missing.png")}) {
    SCOPED_TRACE(bad);
    // rfind with position 0 can match just at the start, so a result of 0 means the message begins
    // with this prefix. The rest of the text is left open because it differs between the causes.
    EXPECT_EQ(rz::test::engine_error_of([&] {
                write_images_pdf({good, bad}, out);
              }).rfind("Image processing error: ", 0),
              0u);
  }
  EXPECT_EQ(test::as_string(test::read_file(out)), "old contents");
  // A folder that does not exist: an I/O error, and nothing is left behind.
  EXPECT_EQ(rz::test::engine_error_of([&] {
              write_images_pdf({good}, dir.file("no/such/out.pdf"));
            }).rfind("I/O error: ", 0),
            0u);
}

// The stored pixels are the same in each case and the orientation tag alone differs. Value 6 turns
// the picture 90 degrees clockwise, so the red left half ends on top: red at y 200, blue at y 650,
// counted from the top of the page.
TEST(ImagesToPdf, APhotoIsTurnedAsItsExifOrientationAsks) {
  test::TempDir dir;
  // Stored 40 x 20: left half red, right half blue.
  DecodedImage stored = solid(40, 20, {0, 0, 255});
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      // The rows are 40 pixels wide although the loop visits just the left 20, so the offset uses
      // 40. Green is already 0; changing the first and third byte turns blue into red.
      std::uint8_t* pixel = &stored.pixels[(y * 40 + x) * 3];
      pixel[0] = 255;
      pixel[2] = 0;
    }
  }
  const Bytes jpeg = encode_jpeg(stored, 95);
  constexpr Rgb8 kRed{255, 0, 0}, kBlue{0, 0, 255};
  struct Case {
    int orientation;
    // Byte order of the Exif block. Orientation 6 is tried in both orders, because a reader that
    // assumes one would misread the tag in the other.
    bool big_endian;
    // Two points of the A4 page and the colour each shows.
    int x1, y1;
    Rgb8 first;
    int x2, y2;
    Rgb8 second;
  };
  // Landscape fills the width (y 284 to 558); portrait fills the height (x 99 to 496).
  const Case cases[] = {
      {1, false, 150, 421, kRed, 450, 421, kBlue},  {3, false, 150, 421, kBlue, 450, 421, kRed},
      {6, false, 297, 200, kRed, 297, 650, kBlue},  {6, true, 297, 200, kRed, 297, 650, kBlue},
      {8, false, 297, 200, kBlue, 297, 650, kRed},  {2, true, 150, 421, kBlue, 450, 421, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + (c.big_endian ? " big-endian" : " little-endian"));
    // Both names are reused by every case, so from the second case on the writer also has to
    // replace an existing document.
    const std::string photo = dir.file("photo.jpg"), out = dir.file("out.pdf");
    test::write_file(photo, test::with_exif_orientation(jpeg, c.orientation, c.big_endian));
    // This stops the test on a wrong page count, since the points below would otherwise be read
    // from a page that may not belong to this case.
    ASSERT_EQ(write_images_pdf({photo}, out), 1u);
    const test::Raster r = test::render_page(out, 1);
    EXPECT_TRUE(r.near(c.x1, c.y1, c.first));
    EXPECT_TRUE(r.near(c.x2, c.y2, c.second));
  }
}

std::string jpeg_url(const DecodedImage& image) {
  return test::data_url(encode_jpeg(image, 95), "image/jpeg");
}

// Covers both entry points, to a file and to memory. Page height is 595 x image height / image
// width, with a lower limit of 100 points.
TEST(JpegPages, PagesAre595WideInTheImagesAspectWithTheJpegEmbeddedUnchanged) {
  test::TempDir dir;
  const Bytes tall = encode_jpeg(solid(255, 330, {200, 0, 0}), 95);  // 595 x 770
  const std::string tall_url = test::data_url(tall, "image/jpeg");
  // Bare base64 without the data URL prefix must be accepted as well.
  const std::string wide_url = test::base64_encode(encode_jpeg(solid(400, 20, {0, 0, 200})));  // no comma
  const std::string out = dir.file("out.pdf");

  // The result is the size of the written file in bytes, not a page count as with
  // write_images_pdf.
  const std::uint64_t size = write_jpeg_pages_pdf({tall_url, wide_url}, out);
  EXPECT_EQ(size, std::filesystem::file_size(out));
  EXPECT_TRUE(test::qpdf_check(out));
  EXPECT_NE(test::pdfinfo(out).find("Pages:           2"), std::string::npos);
  const test::Raster first = test::render_page(out, 1);
  EXPECT_EQ(first.width, 595);
  EXPECT_EQ(first.height, 770);
  // Two opposite corners, a few pixels in, show the picture's colour: these pages have no margin,
  // unlike those made from image files.
  EXPECT_TRUE(first.near(2, 2, {200, 0, 0}));
  EXPECT_TRUE(first.near(592, 767, {200, 0, 0}));
  // 400 x 20 would be 29.75 points tall; the page is raised to 100 and the picture stretched.
  const test::Raster second = test::render_page(out, 2);
  EXPECT_EQ(second.height, 100);
  // Row 97 is near the bottom of the 100. A picture kept at 29.75 points would not cover both this
  // row and the whole page, so the colour here shows the stretching.
  EXPECT_TRUE(second.near(297, 97, {0, 0, 200}));

  PdfDocument document = load_document_file(out);
  const PdfObject image = document.pages()[0].get("Resources").get("XObject").get("Im1");
  EXPECT_TRUE(image.stream_dict().get("Filter").is_name("DCTDecode"));
  // The raw data is the stream before its filter is undone, so it can be compared byte for byte
  // with the JPEG that went in. Encoding the picture again would lose quality and fail here.
  const std::string raw = image.raw_stream_data();
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), tall);

  EXPECT_EQ(document.pages()[0].get("Contents").stream_data(), "q 595.00 0 0 770.00 0 0 cm /Im1 Do Q\n");
  const Bytes bytes = build_jpeg_pages_pdf({tall_url});
  test::write_file(dir.file("mem.pdf"), bytes);
  EXPECT_NE(page_size_line(dir.file("mem.pdf")).find("595 x 770"), std::string::npos);
}

// A grey JPEG must be declared with one component and a CMYK one with four, otherwise a reader
// would misinterpret the samples.
TEST(JpegPages, ColourSpaceFollowsTheComponentCount) {
  test::TempDir dir;
  const DecodedImage grey{16, 16, PixelLayout::Gray, Bytes(256, 90)};
  // Adobe CMYK stores 255 for no ink: full cyan, no magenta, yellow or black.
  Bytes cmyk;
  // Four bytes for each of the 16 x 16 pixels. If the inverted storage were ignored, these values
  // would mean full magenta, yellow and black, and the page would come out dark.
  for (int i = 0; i < 256; ++i) cmyk.insert(cmyk.end(), {0, 255, 255, 255});
  const std::string out = dir.file("out.pdf");
  test::write_file(
      out, build_jpeg_pages_pdf({jpeg_url(grey), test::data_url(test::encode_cmyk_jpeg(16, 16, cmyk))}));

  EXPECT_TRUE(test::render_page(out, 1).near(297, 297, {90, 90, 90}, 8));
  const Rgb8 cyan = test::render_page(out, 2).at(297, 297);
  // Wide limits, because the conversion from CMYK to RGB is up to the renderer. They still tell
  // cyan from the near black of wrongly inverted ink.
  EXPECT_LT(cyan.r, 60);
  EXPECT_GT(cyan.g, 140);
  EXPECT_GT(cyan.b, 200);
  PdfDocument document = load_document_file(out);
  EXPECT_TRUE(document.pages()[0]
                  .get("Resources")
                  .get("XObject")
                  .get("Im1")
                  .stream_dict()
                  .get("ColorSpace")
                  .is_name("DeviceGray"));
}

// The bad page comes second in both lists that have one, so all pages must be checked before
// output starts. The old contents of the target are compared at the end.
TEST(JpegPages, RefusesWhatIsNotAJpegBeforeWritingAnything) {
  test::TempDir dir;
  const std::string out = dir.file("out.pdf");
  test::write_file(out, std::string("old contents"));
  const std::string good = jpeg_url(solid(8, 8, {1, 2, 3}));
  const std::string png = test::data_url(encode_png(solid(8, 8, {1, 2, 3})));
  const std::string truncated = test::data_url(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, "image/jpeg");

  // The two entry points word the empty list differently, so each message is checked in full.
  EXPECT_EQ(rz::test::engine_error_of([&] { write_jpeg_pages_pdf({}, out); }),
            "Invalid operation: No pages provided for compression");
  EXPECT_EQ(rz::test::engine_error_of([&] { build_jpeg_pages_pdf({}); }),
            "Invalid operation: No pages provided");
  EXPECT_EQ(rz::test::engine_error_of([&] {
              write_jpeg_pages_pdf({good, png}, out);
            }),
            "Image processing error: the page image is a PNG image, not a JPEG");
  EXPECT_EQ(rz::test::engine_error_of([&] {
              build_jpeg_pages_pdf({good, truncated});
            }).rfind("Image processing error: ", 0),
            0u);
  // 64 is the character code of '@', and offset 0 counts from the start of the base64 part, not of
  // the URL.
  EXPECT_EQ(rz::test::engine_error_of([&] { build_jpeg_pages_pdf({"data:image/jpeg;base64,@@@@"}); }),
            "Base64 decode error: Invalid symbol 64, offset 0.");
  EXPECT_EQ(test::as_string(test::read_file(out)), "old contents");
}

}  // namespace
}  // namespace rz::engine
