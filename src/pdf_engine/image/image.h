#pragma once
// Decoded raster images: what the image codecs hand to the PDF builders, the
// annotation drawer and OCR. Pixels are always 8 bits per channel.

#include <cstdint>

#include "payload/bytes.h"

namespace rz::engine {

enum class ImageFormat { Png, Jpeg, Gif, WebP, Bmp };

// The value is the channel count.
enum class PixelLayout : std::uint8_t { Gray = 1, GrayAlpha = 2, Rgb = 3, Rgba = 4 };

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgb;
  // Rows from the top, left to right, no padding: width * height * channels() bytes.
  Bytes pixels;
  ImageFormat format = ImageFormat::Png;
  // Colour components stored in a JPEG file (1 grey, 3 YCbCr/RGB, 4 CMYK/YCCK); 0 for other formats.
  int jpeg_components = 0;

  int channels() const { return static_cast<int>(layout); }
  bool has_alpha() const { return layout == PixelLayout::GrayAlpha || layout == PixelLayout::Rgba; }
};

// Outside files may claim any size; nothing larger is ever allocated.
inline constexpr std::uint64_t kMaxImagePixels = 150'000'000;

// Throws EngineError::image when a width x height image is empty or above kMaxImagePixels.
void check_image_size(std::uint64_t width, std::uint64_t height);

// Throws EngineError::image unless the pixel buffer holds exactly width x height pixels of its layout.
void check_pixel_buffer(const DecodedImage& image);

const char* image_format_name(ImageFormat format);

}  // namespace rz::engine
