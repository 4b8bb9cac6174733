// Outside files may be damaged or hostile: every failure must be an image
// error, never a crash, and no claimed size above the cap is allocated.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/image_fixtures.h"

namespace rz::engine {
namespace {

using test::pattern_image;

// Works bit by bit with the reflected CRC-32 that PNG chunks carry: the register starts as all
// ones and is complemented at the end, so zero bytes give 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // When the low bit is 1, 0u - 1 wraps to a mask of all ones and the polynomial is mixed in;
    // when it is 0 the mask is 0 and the step only shifts.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Overwrites four bytes, highest first: 20000 is 0x4E20 and becomes 00 00 4E 20. There is no
// bounds check, so b must already reach at + 4.
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

struct Sample {
  std::string name;
  Bytes bytes;
};

// The images stay tiny because the truncation test decodes every prefix of every sample.
std::vector<Sample> samples() {
  test::GifSpec gif;
  gif.screen_width = gif.width = 12;
  gif.screen_height = gif.height = 9;
  gif.palette = {{{0, 0, 0}}, {{250, 10, 10}}, {{10, 250, 10}}, {{10, 10, 250}}};
  // 12 x 9 pixels need 108 indices; i * 7 % 4 runs 0, 3, 2, 1 and repeats, so all four palette
  // entries are used and none is exceeded.
  for (int i = 0; i < 108; ++i) gif.indices.push_back(static_cast<std::uint8_t>(i * 7 % 4));
  gif.transparent = 1;
  gif.interlace = true;

  test::BmpSpec bmp;
  bmp.width = 5;
  bmp.height = 4;
  bmp.bits = 8;
  bmp.palette = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits take 8 bytes, and 4 rows take
  // 32. Index 2 is the last of the three palette entries.
  bmp.rows.assign(32, 2);

  return {
      {"png", encode_png(pattern_image(24, 17, PixelLayout::Rgba))},
      {"jpeg", encode_jpeg(pattern_image(24, 17, PixelLayout::Rgb), 80)},
      {"gif", test::encode_gif(gif)},
      {"webp lossless", test::encode_webp(pattern_image(24, 17, PixelLayout::Rgba), true)},
      {"webp lossy", test::encode_webp(pattern_image(24, 17, PixelLayout::Rgb), false)},
      {"bmp", test::build_bmp(bmp)},
  };
}

// Decoding either succeeds with a bounded image or fails with an image error.
void expect_safe_decode(const Bytes& bytes) {
  // Only EngineError is caught, so an exception of another type, such as std::bad_alloc, escapes
  // and fails the test.
  try {
    const DecodedImage image = decode_image_bytes(bytes);
    EXPECT_EQ(image.pixels.size(),
              std::size_t{image.width} * image.height * static_cast<unsigned>(image.channels()));
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Image) << e.display();
  }
  // A block of its own, so the header reader also runs on input whose decoding has just thrown.
  try {
    read_image_info(bytes);
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Image) << e.display();
  }
}

TEST(ImageRobustness, EveryTruncationIsDecodedOrRefused) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    // The whole sample has to decode first; otherwise refusing its prefixes would prove nothing.
    ASSERT_NO_THROW(decode_image_bytes(s.bytes));
    for (std::size_t length = 0; length < s.bytes.size(); ++length) {
      expect_safe_decode(Bytes(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    }
  }
}

TEST(ImageRobustness, CorruptedBytesAreDecodedOrRefused) {
  // A fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    for (int round = 0; round < 400; ++round) {
      Bytes damaged = s.bytes;
      const int flips = 1 + static_cast<int>(random() % 4);
      // One to four writes per round; two may hit the same byte, or store the value already there,
      // so a round can leave the sample intact.
      for (int i = 0; i < flips; ++i)
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      expect_safe_decode(damaged);
    }
  }
}

TEST(ImageRobustness, UnknownContentIsAnImageError) {
  const std::vector<Bytes> inputs = {{}, {'%', 'P', 'D', 'F', '-', '1', '.', '7'}, Bytes(100, 0xAB)};
  for (const Bytes& input : inputs) {
    try {
      decode_image_bytes(input);
      ADD_FAILURE() << "decoded";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.display(), "Image processing error: The image format could not be determined");
    }
  }
  // A known signature followed by junk fails inside the codec.
  for (std::string head : {std::string("\x89PNG\r\n\x1a\n", 8), std::string("\xFF\xD8\xFF\xE0"),
                           std::string("GIF89a"), std::string("RIFF\x10\0\0\0WEBP", 12), std::string("BM")}) {
    // The RIFF head contains NULs, hence its explicit length of 12: built from the pointer alone,
    // the string would end after 5 bytes.
    Bytes junk(head.begin(), head.end());
    junk.resize(64, 0x5A);
    EXPECT_THROW(
        {
          try {
            decode_image_bytes(junk);
          } catch (const EngineError& e) {
            EXPECT_EQ(e.kind(), EngineError::Kind::Image);
            // Rethrown so that EXPECT_THROW still sees the exception after its kind was checked.
            throw;
          }
        },
        EngineError);
  }
}

// Requires the pixel limit in the message, because damaged data could also raise an image error of
// the same kind for another reason.
void expect_too_large(const std::string& name, const Bytes& bytes) {
  SCOPED_TRACE(name);
  try {
    decode_image_bytes(bytes);
    ADD_FAILURE() << "decoded";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Image);
    EXPECT_NE(e.message().find("exceeds the limit of 150000000 pixels"), std::string::npos) << e.message();
  }
}

TEST(ImageRobustness, HeadersClaimingHugeSizesAreRefusedBeforeDecoding) {
  // PNG: a valid IHDR (CRC included) of 20000 x 20000.
  Bytes png = encode_png(pattern_image(2, 2, PixelLayout::Rgb));
  put_be32(png, 16, 20000);
  put_be32(png, 20, 20000);
  // The CRC covers the chunk type at offset 12 and the 13 data bytes after it, 17 in all. With a
  // stale CRC the file could be refused for that instead of its size.
  put_be32(png, 29, crc32(png.data() + 12, 17));
  expect_too_large("png", png);

  // JPEG: the frame header says 65000 x 65000.
  Bytes jpeg = encode_jpeg(pattern_image(8, 8, PixelLayout::Rgb), 80);
  // Looks for the baseline frame marker FF C0; height sits at i + 5 and width at i + 7, and 0xFDE8
  // is 65000. The loop bound keeps i + 8 inside the file.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xFD;
      jpeg[i + 6] = jpeg[i + 8] = 0xE8;
      break;
    }
  }
  expect_too_large("jpeg", jpeg);
  // The header reader reports the claimed width without an error: the limit is enforced when
  // decoding.
  EXPECT_EQ(read_image_info(jpeg).width, 65000u);

  // GIF: a 20000 x 20000 logical screen around a tiny frame.
  test::GifSpec gif;
  gif.screen_width = gif.screen_height = 20000;
  gif.width = gif.height = 2;
  gif.palette = {{{0, 0, 0}}, {{255, 255, 255}}};
  gif.indices = {0, 1, 1, 0};
  expect_too_large("gif", test::encode_gif(gif));

  // GIF: a frame of no pixels far out on a 4 x 4 screen leaves the screen's
  // size (it once made a 46-byte file decode to 1028 x 65535 pixels).
  test::GifSpec empty;
  empty.screen_width = empty.screen_height = 4;
  empty.left = empty.top = 65000;
  empty.palette = {{{0, 0, 0}}, {{255, 255, 255}}};
  const DecodedImage screen = decode_image_bytes(test::encode_gif(empty));
  EXPECT_EQ(screen.width, 4u);
  EXPECT_EQ(screen.height, 4u);

  // WebP lossless: 16384 x 16384 in the bitstream header.
  Bytes webp = test::encode_webp(pattern_image(4, 4, PixelLayout::Rgb), true);
  // Byte 20 follows the 12-byte RIFF header and the 8-byte chunk header; the signature there
  // confirms that the size bits start at 21.
  ASSERT_EQ(webp[20], 0x2F);
  std::uint32_t bits = webp[21] | webp[22] << 8 | webp[23] << 16 | static_cast<std::uint32_t>(webp[24]) << 24;
  // Width - 1 and height - 1 take 14 bits each, so 0x3FFF means 16384; the mask keeps the top four
  // bits. The product, 268435456, is above the limit.
  bits = (bits & 0xF0000000u) | 0x3FFF | 0x3FFF << 14;
  for (int i = 0; i < 4; ++i) webp[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  expect_too_large("webp", webp);

  // BMP: 100000 x 100000 with no pixel data at all.
  test::BmpSpec bmp;
  bmp.width = bmp.height = 100000;
  expect_too_large("bmp", test::build_bmp(bmp));
}

}  // namespace
}  // namespace rz::engine
