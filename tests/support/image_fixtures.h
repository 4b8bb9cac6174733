#pragma once
// Encoders for image fixtures the product itself never writes (GIF, WebP,
// hand-laid BMP files), and a deterministic pixel pattern to feed them.

#include <array>
#include <cstdint>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/image/image.h"

namespace rz::test {

// A pattern where every pixel differs from its neighbours; alpha (if any) varies too.
engine::DecodedImage pattern_image(std::uint32_t width, std::uint32_t height, engine::PixelLayout layout);

struct GifSpec {
  int screen_width = 0;
  int screen_height = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;  // a power of two entries, 2..256
  std::vector<std::uint8_t> indices;                 // width * height, rows from the top
  int transparent = -1;
  bool interlace = false;
  bool second_frame = false;  // appends a frame of index 0 everywhere after the first
};
Bytes encode_gif(const GifSpec& spec);

// RGB or RGBA.
Bytes encode_webp(const engine::DecodedImage& image, bool lossless);
// RGBA frames of one size, 100 ms apart.
Bytes encode_animated_webp(const std::vector<engine::DecodedImage>& frames);

struct BmpSpec {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored from the top
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t header_size = 40;
  std::vector<std::uint32_t> masks;                  // written after a 40-byte header, or into a longer one
  std::vector<std::array<std::uint8_t, 4>> palette;  // blue, green, red, reserved
  Bytes rows;                                        // stored order, each row padded to 4 bytes
};
Bytes build_bmp(const BmpSpec& spec);

}  // namespace rz::test

namespace rz::test {
// A 4-component JPEG with an Adobe marker, samples stored as given (Adobe
// convention: 255 means no ink).
Bytes encode_cmyk_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& cmyk);
}  // namespace rz::test

namespace rz::test {
// `jpeg` with Exif data (a first APP1 segment, its TIFF part in either byte
// order) that records `orientation`.
Bytes with_exif_orientation(const Bytes& jpeg, int orientation, bool big_endian);
}  // namespace rz::test
