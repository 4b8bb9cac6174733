/*
 * Rebuilds a decoded image in another channel layout, one pixel at a time. The public functions
 * switch on the source layout, hand the image back untouched when it already fits, and otherwise
 * give reshape a small lambda that maps one source pixel to one destination pixel. reshape
 * validates the source buffer before walking it; the untouched paths skip that check.
 */
#include "pdf_engine/image/convert.h"

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

std::size_t pixel_count(const DecodedImage& image) {
  return std::size_t{image.width} * image.height;
}

// Rewrites every pixel into a new buffer of `layout` with `convert(src, dst)`.
template <typename Convert>
DecodedImage reshape(const DecodedImage& image, PixelLayout layout, Convert convert) {
  // The loop below relies on width and height alone, so a buffer of any other length must throw
  // here; an empty image throws as well.
  check_pixel_buffer(image);
  DecodedImage out;
  out.width = image.width;
  out.height = image.height;
  out.format = image.format;
  out.jpeg_components = image.jpeg_components;
  // Must be set before out.channels() is read below, because that count is the layout's value.
  out.layout = layout;
  const std::size_t count = pixel_count(image);
  const std::size_t in_step = static_cast<std::size_t>(image.channels());
  const std::size_t out_step = static_cast<std::size_t>(out.channels());
  out.pixels.resize(count * out_step);
  const std::uint8_t* src = image.pixels.data();
  std::uint8_t* dst = out.pixels.data();
  for (std::size_t i = 0; i < count; ++i, src += in_step, dst += out_step) convert(src, dst);
  return out;
}

std::uint8_t over_white(std::uint8_t value, std::uint8_t alpha) {
  // Adding 127 before the division rounds to nearest. Value 100 at alpha 128 gives (12800 + 32385
  // + 127) / 255 = 177; alpha 0 gives 255 and alpha 255 returns the value unchanged.
  return static_cast<std::uint8_t>((unsigned{value} * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

}  // namespace

DecodedImage image_to_rgb8(DecodedImage image) {
  switch (image.layout) {
    case PixelLayout::Rgb: return image;
    case PixelLayout::Rgba:
      return reshape(image, PixelLayout::Rgb,
                     [](const std::uint8_t* s, std::uint8_t* d) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; });
    case PixelLayout::Gray:
    case PixelLayout::GrayAlpha:
      return reshape(image, PixelLayout::Rgb,
                     [](const std::uint8_t* s, std::uint8_t* d) { d[0] = d[1] = d[2] = s[0]; });
  }
  // Reached only when the layout holds a value outside the enumeration.
  return image;
}

DecodedImage image_to_rgba8(DecodedImage image) {
  switch (image.layout) {
    case PixelLayout::Rgba: return image;
    case PixelLayout::Rgb:
      return reshape(image, PixelLayout::Rgba, [](const std::uint8_t* s, std::uint8_t* d) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      });
    case PixelLayout::Gray:
      return reshape(image, PixelLayout::Rgba,
                     [](const std::uint8_t* s, std::uint8_t* d) { d[0] = d[1] = d[2] = s[0], d[3] = 255; });
    case PixelLayout::GrayAlpha:
      return reshape(image, PixelLayout::Rgba,
                     [](const std::uint8_t* s, std::uint8_t* d) { d[0] = d[1] = d[2] = s[0], d[3] = s[1]; });
  }
  return image;
}

DecodedImage composite_on_white(DecodedImage image) {
  switch (image.layout) {
    case PixelLayout::Rgba:
      return reshape(image, PixelLayout::Rgb, [](const std::uint8_t* s, std::uint8_t* d) {
        for (int c = 0; c < 3; ++c) d[c] = over_white(s[c], s[3]);
      });
    case PixelLayout::GrayAlpha:
      return reshape(image, PixelLayout::Gray,
                     [](const std::uint8_t* s, std::uint8_t* d) { d[0] = over_white(s[0], s[1]); });
    case PixelLayout::Rgb:
    case PixelLayout::Gray: return image;
  }
  return image;
}

}  // namespace rz::engine
