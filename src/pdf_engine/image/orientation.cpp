/*
 * Finds the Exif orientation of a JPEG and rearranges the decoded pixels to match.
 * jpeg_exif_orientation walks the marker segments to the Exif payload, tiff_orientation looks for
 * the tag in its first directory, and apply_exif_orientation moves the pixels; upright chains them
 * for JPEG images. Absent or malformed metadata counts as 1, which leaves the image as it is.
 */
#include "pdf_engine/image/orientation.h"

#include <cstring>

namespace rz::engine {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// Reads integers in the byte order the TIFF header names. u16 and u32 do not check bounds, so the
// caller must establish the range first.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> data, bool big_endian) : data_(data), big_(big_endian) {}
  // Comparing n with the remaining bytes, rather than adding at + n, keeps a huge offset from
  // wrapping.
  bool has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
  std::uint16_t u16(std::size_t at) const {
    const unsigned a = data_[at], b = data_[at + 1];
    return static_cast<std::uint16_t>(big_ ? (a << 8 | b) : (b << 8 | a));
  }
  std::uint32_t u32(std::size_t at) const {
    // Big-endian 00 00 00 08 and little-endian 08 00 00 00 both read as 8.
    const std::uint32_t high = u16(big_ ? at : at + 2), low = u16(big_ ? at + 2 : at);
    return high << 16 | low;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool big_;
};

// The orientation in a TIFF structure (the Exif payload after "Exif\0\0").
int tiff_orientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool big_endian;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else if (tiff[0] == 'I' && tiff[1] == 'I') {
    big_endian = false;
  } else {
    return 1;
  }
  const Reader r(tiff, big_endian);
  if (r.u16(2) != 42) return 1;
  const std::size_t ifd = r.u32(4);
  if (!r.has(ifd, 2)) return 1;
  const std::size_t entries = r.u16(ifd);
  for (std::size_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes long and follow a 2-byte count: with the directory at 8, the second
    // entry starts at 8 + 2 + 12 = 22.
    const std::size_t entry = ifd + 2 + 12 * i;
    if (!r.has(entry, 12)) return 1;
    if (r.u16(entry) != kOrientationTag) continue;
    if (r.u16(entry + 2) != kShortType || r.u32(entry + 4) < 1) return 1;
    // A single short occupies the first two bytes of the 4-byte value field in either byte order,
    // so it is read as u16.
    const int value = r.u16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace

int jpeg_exif_orientation(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return 1;
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Exif comes before the image data; past the scan or the end there is none.
    if (marker == 0xDA || marker == 0xD9) return 1;
    // The length counts its own two bytes but not the marker. A value below 2 would wrap the
    // subtraction for the payload size.
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > jpeg.size()) return 1;
    const auto payload = jpeg.subspan(at + 4, length - 2);
    // Other data can share this marker, so a segment without the Exif prefix is stepped over.
    if (marker == 0xE1 && payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0) {
      return tiff_orientation(payload.subspan(6));
    }
    at += 2 + length;
  }
  return 1;
}

DecodedImage apply_exif_orientation(DecodedImage image, int orientation) {
  const std::size_t w = image.width, h = image.height, n = static_cast<std::size_t>(image.channels());
  // The index arithmetic below needs an exact buffer, so a mismatched one is returned unchanged.
  if (orientation < 2 || orientation > 8 || image.pixels.size() != w * h * n) return image;
  const bool swaps = orientation >= 5;
  const std::size_t out_w = swaps ? h : w, out_h = swaps ? w : h;
  Bytes out(image.pixels.size());
  for (std::size_t y = 0; y < out_h; ++y) {
    for (std::size_t x = 0; x < out_w; ++x) {
      // sx and sy name the source pixel for output x, y. With orientation 6, a 3 x 2 image becomes
      // 2 x 3 and output 0, 0 takes source 0, 1: the bottom left corner moves to the top left, a
      // clockwise quarter turn.
      std::size_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4: sy = h - 1 - y; break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(&out[(y * out_w + x) * n], &image.pixels[(sy * w + sx) * n], n);
    }
  }
  image.pixels = std::move(out);
  image.width = static_cast<std::uint32_t>(out_w);
  image.height = static_cast<std::uint32_t>(out_h);
  return image;
}

DecodedImage upright(DecodedImage image, std::span<const std::uint8_t> data) {
  if (image.format != ImageFormat::Jpeg) return image;
  return apply_exif_orientation(std::move(image), jpeg_exif_orientation(data));
}

}  // namespace rz::engine
