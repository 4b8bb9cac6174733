// Our own BMP decoder: the header variants, bit depths and row orders that
// Windows and common editors write.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/decode.h"
#include "support/image_fixtures.h"

namespace rz::engine {
namespace {

using Row = std::vector<std::uint8_t>;

// Pads each row to four bytes and stores them bottom-up unless top_down.
Bytes lay_out(std::vector<Row> rows, bool top_down) {
  // Callers pass rows with the top one first, while BMP stores the bottom row first by default, so
  // the order is turned round unless the picture is top-down.
  if (!top_down) std::reverse(rows.begin(), rows.end());
  Bytes out;
  // Rows are taken by value, so the padding never reaches the caller's data. A 24-bit row of three
  // pixels has 9 bytes and grows to 12; a row of three 8-bit indices grows to 4.
  for (Row& row : rows) {
    while (row.size() % 4) row.push_back(0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The 3 x 2 picture every case encodes: red, green, blue / white, black, grey.
const Bytes kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};

// Gives row y of kRgb, counted from the top, in the blue, green, red order that BMP stores. It is
// left unpadded because lay_out adds the padding. Row 1 starts at byte 9 of kRgb.
Row bgr_row(int y) {
  Row row;
  for (int x = 0; x < 3; ++x) {
    const std::uint8_t* p = &kRgb[(y * 3 + x) * 3];
    row.insert(row.end(), {p[2], p[1], p[0]});
  }
  return row;
}

// Entries are blue, green, red and an unused byte. Entry i is the colour of pixel i in kRgb, so
// the indices 0 1 2 / 3 4 5 spell out the whole picture.
const std::vector<std::array<std::uint8_t, 4>> kPalette = {
    {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}};

// One accepted file and what it must decode to. The spec is built only when the test calls build;
// layout and pixels are the expected result, with the top row first and no padding.
struct Case {
  std::string name;
  std::function<test::BmpSpec()> build;
  PixelLayout layout;
  Bytes pixels;
};

// The sign of height goes into the header and also picks the row order, so the two cannot
// disagree: -2 keeps the rows top-down, 2 flips them.
test::BmpSpec spec(std::int32_t height, std::uint16_t bits, std::vector<Row> rows) {
  test::BmpSpec s;
  s.width = 3;
  s.height = height;
  s.bits = bits;
  s.rows = lay_out(std::move(rows), height < 0);
  return s;
}

std::vector<Case> cases() {
  // The alphas are 255, 128, 0 / 255, 10, 200. The blue pixel has alpha 0 and its colour must
  // still come back, so the decoder may not clear hidden colours.
  Bytes rgba = {255, 0,   0,   255, 0, 255, 0, 128, 0,   0,   255, 0,
                255, 255, 255, 255, 0, 0,   0, 10,  128, 128, 128, 200};
  // The builders run after cases() has returned, so rgba is captured by copy here, and the
  // builders copy this lambda in turn. A reference would dangle. In order, each entry names the
  // channel stored at that position: {2, 1, 0, 3} writes blue, green, red, alpha.
  auto bgra_rows = [rgba](std::array<std::uint8_t, 4> order) {
    std::vector<Row> rows(2);
    for (int i = 0; i < 6; ++i) {
      const std::uint8_t* p = &rgba[i * 4];
      for (int k : order) rows[i / 3].push_back(p[k]);
    }
    return rows;
  };
  auto rgb555 = [](int y) {
    Row row;
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = &kRgb[(y * 3 + x) * 3];
      // The grey 128 becomes 16 in each 5-bit field, which packs to 0x4210. The low byte goes
      // first, so the file holds 0x10 0x42.
      const unsigned v = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
      row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
    return row;
  };
  auto rgb565 = [](int y) {
    Row row;
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = &kRgb[(y * 3 + x) * 3];
      // Green has six bits here, so 128 becomes 32 between two 16s. That packs to 0x8410, stored
      // as 0x10 0x84.
      const unsigned v = (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3);
      row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
    return row;
  };
  // 5 and 6-bit samples scale back to the nearest 8-bit value.
  const Bytes rgb5 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 132, 132, 132};
  // The grey is no longer neutral: 16 of 31 scales to 132, but 32 of 63 scales to 130.
  const Bytes rgb565_expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 132, 130, 132};
  Bytes opaque_rgb = kRgb;

  return {
      {"24-bit bottom-up",
       [] {
         return spec(2, 24, {bgr_row(0), bgr_row(1)});
       },
       PixelLayout::Rgb, kRgb},
      {"24-bit top-down",
       [] {
         // The rows stay in top-down order in the file, and the result must equal the bottom-up
         // case.
         return spec(-2, 24, {bgr_row(0), bgr_row(1)});
       },
       PixelLayout::Rgb, kRgb},
      {"core header 24-bit",
       [] {
         auto s = spec(2, 24, {bgr_row(0), bgr_row(1)});
         s.header_size = 12;
         return s;
       },
       PixelLayout::Rgb, kRgb},
      {"32-bit with alpha",
       [=] {
         return spec(2, 32, bgra_rows({2, 1, 0, 3}));
       },
       PixelLayout::Rgba, rgba},
      {"32-bit with unused fourth byte",
       [=] {
         // With zero in each fourth byte the picture must come out as opaque Rgb, not as fully
         // transparent Rgba. The case before it also has a zero alpha, but next to non-zero ones,
         // and keeps its alpha channel.
         auto rows = bgra_rows({2, 1, 0, 3});
         for (Row& r : rows)
           for (std::size_t i = 3; i < r.size(); i += 4) r[i] = 0;
         return spec(2, 32, rows);
       },
       PixelLayout::Rgb, Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}},
      {"8-bit palette",
       [] {
         auto s = spec(2, 8, {{0, 1, 2}, {3, 4, 5}});
         s.palette = kPalette;
         return s;
       },
       PixelLayout::Rgb, kRgb},
      {"4-bit palette",
       [] {
         // The high half of a byte is the left pixel: 0x01 0x20 reads as 0, 1, 2, and the last
         // half byte is filler.
         auto s = spec(2, 4, {{0x01, 0x20}, {0x34, 0x50}});
         s.palette = kPalette;
         return s;
       },
       PixelLayout::Rgb, kRgb},
      {"1-bit palette",
       [] {
         // The highest bit is the leftmost pixel, so 101 gives white, black, white, and the five
         // low bits are filler.
         auto s = spec(2, 1, {{0b10100000}, {0b01000000}});
         s.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
         return s;
       },
       PixelLayout::Rgb, Bytes{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
      {"16-bit 5-5-5",
       [=] {
         return spec(2, 16, {rgb555(0), rgb555(1)});
       },
       PixelLayout::Rgb, rgb5},
      {"16-bit 5-6-5 bit fields after a 40-byte header",
       [=] {
         auto s = spec(2, 16, {rgb565(0), rgb565(1)});
         s.compression = 3;
         s.masks = {0xF800, 0x07E0, 0x001F};
         return s;
       },
       PixelLayout::Rgb, rgb565_expected},
      {"32-bit bit fields with alpha in a 124-byte header",
       [=] {
         // With red in the first stored byte, the red mask covers the lowest byte of the
         // little-endian 32-bit value. A decoder that assumed the usual blue-first order would
         // swap red and blue here.
         auto s = spec(-2, 32, bgra_rows({0, 1, 2, 3}));  // stored R, G, B, A
         s.header_size = 124;
         s.compression = 3;
         s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
         return s;
       },
       PixelLayout::Rgba, rgba},
  };
}

// A case that throws ends the whole test because of the ASSERT, so later cases do not run; a wrong
// value is only recorded and the loop goes on.
TEST(ImageBmp, DecodesEveryHeaderAndDepth) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Bytes bmp = test::build_bmp(c.build());
    DecodedImage image;
    ASSERT_NO_THROW(image = decode_image_bytes(bmp));
    EXPECT_EQ(image.format, ImageFormat::Bmp);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.layout, c.layout);
    EXPECT_EQ(image.pixels, c.pixels);
    // The size read without decoding must agree with the decoder, and stays 2 for the files whose
    // header says -2.
    const ImageInfo info = read_image_info(bmp);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
  }
}

TEST(ImageBmp, RefusesWhatItCannotDecodeWithAnImageError) {
  struct Bad {
    std::string name;
    test::BmpSpec spec;
    std::string message;
  };
  // The rows are plain indices; the compression value alone must cause the refusal.
  auto rle = spec(2, 8, {{0, 1, 2}, {3, 4, 5}});
  rle.compression = 1;
  auto short_rows = spec(2, 24, {bgr_row(0), bgr_row(1)});
  // Two padded rows make 24 bytes. Cutting 5 takes the 3 padding bytes of the last stored row and
  // 2 bytes of real pixel data.
  short_rows.rows.resize(short_rows.rows.size() - 5);
  auto depth = spec(2, 2, {{0}, {0}});
  auto zero_width = spec(2, 24, {bgr_row(0), bgr_row(1)});
  zero_width.width = 0;
  const std::vector<Bad> bad = {
      {"run-length", rle, "BMP decode error: unsupported compression 1"},
      {"truncated rows", short_rows, "BMP decode error: the file is truncated"},
      {"2-bit", depth, "BMP decode error: unsupported bit depth 2"},
      {"zero width", zero_width, "BMP decode error: invalid image size"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    try {
      decode_image_bytes(test::build_bmp(b.spec));
      // Reached only when nothing was thrown, so a file that decodes counts as a failure.
      ADD_FAILURE() << "decoded";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.kind(), EngineError::Kind::Image);
      EXPECT_EQ(e.message(), b.message);
    }
  }
}

}  // namespace
}  // namespace rz::engine
