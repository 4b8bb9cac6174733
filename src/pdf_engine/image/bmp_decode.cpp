// Windows bitmaps: the core (OS/2 1.x) header and the 40-byte header with its
// later extensions (52, 56, 108, 124 bytes); 1, 4 and 8-bit palettes; 16, 24
// and 32-bit pixels, plain or with bit-field masks. Run-length and embedded
// JPEG/PNG variants are refused. Every offset is checked against the data.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/codecs.h"

namespace rz::engine::codecs {
namespace {

constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void fail(const std::string& message) {
  throw EngineError::image("BMP decode error: " + message);
}

// Reads without a bounds check: callers first pass the end of the range to need().
std::uint32_t le16(Input d, std::size_t at) {
  return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8;
}
std::uint32_t le32(Input d, std::size_t at) {
  return le16(d, at) | le16(d, at + 2) << 16;
}

// What the headers say about the pixels. parse() fills it from the file, and validate() adds the
// default masks for plain 16 and 32-bit pixels, so decoding needs both, in that order.
struct Layout {
  std::uint64_t data_offset = 0;
  std::uint32_t header_size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool top_down = false;
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool alpha_possible = false;
  std::size_t palette_offset = 0;
  std::size_t palette_entry = 4;
};

// `end` is the offset just past the last byte wanted. It is 64 bits wide so that sums of 32-bit
// header fields do not wrap before the comparison.
void need(Input d, std::uint64_t end) {
  if (end > d.size()) fail("the file is truncated");
}

// Reads the headers only; whether depth and compression fit together is left to validate(), and
// the presence of pixel data to decode_bmp().
Layout parse(Input d) {
  need(d, 18);
  if (d[0] != 'B' || d[1] != 'M') fail("missing BM signature");
  Layout l;
  l.data_offset = le32(d, 10);
  l.header_size = le32(d, 14);
  // The short header has 16-bit sizes and three-byte palette entries, and ends at 14 + 12 = 26,
  // where the palette starts.
  if (l.header_size == 12) {
    need(d, 26);
    l.width = le16(d, 18);
    l.height = le16(d, 20);
    l.bits = le16(d, 24);
    l.palette_entry = 3;
    l.palette_offset = 26;
  } else if (l.header_size >= 40 && l.header_size <= 1024) {
    need(d, 14 + std::uint64_t{l.header_size});
    const auto width = static_cast<std::int32_t>(le32(d, 18));
    const auto height = static_cast<std::int32_t>(le32(d, 22));
    if (width <= 0 || height == 0) fail("invalid image size");
    l.width = static_cast<std::uint32_t>(width);
    l.top_down = height < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits. A stored height of -3 becomes 3 rows with top_down set.
    l.height = static_cast<std::uint32_t>(height < 0 ? -std::int64_t{height} : std::int64_t{height});
    l.bits = le16(d, 28);
    l.compression = le32(d, 30);
    l.colours_used = le32(d, 46);
    l.palette_offset = 14 + l.header_size;
    if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
      const std::size_t count = l.compression == kAlphaBitFields ? 4 : 3;
      // Offset 54 is 14 + 40: just past a 40-byte header, or inside a longer one. Three masks end
      // at 66 and four at 70, hence the minimum header sizes of 52 and 56 below.
      std::size_t at = 54;
      if (l.header_size == 40) {
        // The masks follow the short header, before any palette.
        need(d, 54 + 4 * count);
        l.palette_offset += 4 * count;
      } else if (l.header_size < 52 || (count == 4 && l.header_size < 56)) {
        fail("bit-field masks are missing");
      }
      for (std::size_t i = 0; i < count; ++i, at += 4) l.masks[i] = le32(d, at);
      // A header this long has room for an alpha mask after the three colours, even when the
      // compression value announces only three.
      if (count == 3 && l.header_size >= 56) l.masks[3] = le32(d, 66);
      l.alpha_possible = l.masks[3] != 0;
    }
  } else {
    fail("unsupported header size " + std::to_string(l.header_size));
  }
  if (l.width == 0 || l.height == 0) fail("invalid image size");
  return l;
}

// Must run before pixels are read: it limits the depth to those the decoding loop handles and
// completes the masks. Masks read from the file are kept.
void validate(Layout& l) {
  const bool palette = l.bits == 1 || l.bits == 4 || l.bits == 8;
  const bool direct = l.bits == 16 || l.bits == 24 || l.bits == 32;
  if (!palette && !direct) fail("unsupported bit depth " + std::to_string(l.bits));
  if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
    if (l.bits != 16 && l.bits != 32) fail("bit-field masks need 16 or 32-bit pixels");
  } else if (l.compression != kRgb) {
    fail("unsupported compression " + std::to_string(l.compression));
  } else if (l.bits == 16) {
    // Five bits per colour; the top bit belongs to no mask and is ignored.
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (l.bits == 32) {
    // The fourth byte is alpha in files that use it; all-zero means unused.
    l.masks[0] = 0x00FF0000, l.masks[1] = 0x0000FF00, l.masks[2] = 0x000000FF, l.masks[3] = 0xFF000000;
    l.alpha_possible = true;
  }
}

// Extracts one masked colour and scales it to 0..255 with rounding. Mask 0x03E0 has shift 5 and
// max 31, so a stored 16 becomes (16 * 255 + 15) / 31 = 132. An empty mask gives 0, and the 64-bit
// product leaves room for wide masks.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (max == 0) return 0;
    return static_cast<std::uint8_t>((std::uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
  }
};

}  // namespace

DecodedImage decode_bmp(Input d) {
  Layout l = parse(d);
  validate(l);
  check_image_size(l.width, l.height);

  // Rows are padded to four bytes: five 24-bit pixels fill 15 bytes, but the next row starts after
  // 16. The last row is checked without its padding, so a file ending right at its pixels is
  // accepted.
  const std::uint64_t stride = (std::uint64_t{l.bits} * l.width + 31) / 32 * 4;
  const std::uint64_t row_bytes = (std::uint64_t{l.bits} * l.width + 7) / 8;
  need(d, l.data_offset + stride * (l.height - 1) + row_bytes);

  // Zeroed so that an index beyond the stored entries shows black.
  std::uint8_t palette[256][3] = {};
  if (l.bits <= 8) {
    // Zero colours used means a full palette. The count is then cut to what the depth can index
    // and to the whole entries that fit in the data.
    std::size_t count = l.colours_used ? l.colours_used : (std::size_t{1} << l.bits);
    count = std::min<std::size_t>(count, std::size_t{1} << l.bits);
    const std::size_t room =
        d.size() > l.palette_offset ? (d.size() - l.palette_offset) / l.palette_entry : 0;
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = d.data() + l.palette_offset + i * l.palette_entry;
      palette[i][0] = e[2], palette[i][1] = e[1], palette[i][2] = e[0];
    }
  }

  DecodedImage out;
  out.format = ImageFormat::Bmp;
  out.width = l.width;
  out.height = l.height;
  out.layout = l.alpha_possible ? PixelLayout::Rgba : PixelLayout::Rgb;
  const std::size_t channels = static_cast<std::size_t>(out.channels());
  out.pixels.resize(std::size_t{l.width} * l.height * channels);

  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), alpha(l.masks[3]);
  bool any_alpha = false;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    // Rows are normally stored bottom first: with three rows, output row 0 comes from stored row
    // 2.
    const std::uint32_t stored_row = l.top_down ? y : l.height - 1 - y;
    const std::uint8_t* src = d.data() + l.data_offset + stride * stored_row;
    std::uint8_t* dst = out.pixels.data() + std::size_t{y} * l.width * channels;
    for (std::uint32_t x = 0; x < l.width; ++x, dst += channels) {
      if (l.bits <= 8) {
        const std::uint32_t bit = x * l.bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0; with 8 bits the shift is always 0.
        const unsigned index = (src[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        std::memcpy(dst, palette[index], 3);
      } else if (l.bits == 24) {
        const std::uint8_t* p = src + std::size_t{x} * 3;
        dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
      } else {
        const std::uint8_t* p = src + std::size_t{x} * (l.bits / 8);
        std::uint32_t pixel = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
        // Read only at 32 bits, since at 16 bits these bytes belong to the next pixel or lie past
        // the row.
        if (l.bits == 32) pixel |= std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
        dst[0] = red(pixel), dst[1] = green(pixel), dst[2] = blue(pixel);
        if (l.alpha_possible) {
          dst[3] = alpha(pixel);
          any_alpha = any_alpha || dst[3] != 0;
        }
      }
    }
  }
  // With alpha zero throughout, the image would be invisible, so it is made opaque;
  // drop_alpha_if_opaque() then reduces it to RGB.
  if (l.alpha_possible && !any_alpha) {
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  }
  drop_alpha_if_opaque(out);
  return out;
}

// Skips validate(), so it can report a size for a file that decode_bmp() refuses.
Header bmp_header(Input d) {
  const Layout l = parse(d);
  Header header;
  header.width = l.width;
  header.height = l.height;
  return header;
}

}  // namespace rz::engine::codecs
