/*
 * Holds the checks that guard the sizing and walking of pixel buffers, plus display names for the
 * formats. check_pixel_buffer runs check_image_size first, so a buffer that passes is non-empty,
 * within the cap and exactly as long as its layout needs.
 */
#include "pdf_engine/image/image.h"

#include <string>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {

// Each side is compared with the cap before the product is used: two factors of at most
// 150,000,000 multiply to less than 2^55.
void check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) {
    throw EngineError::image("The image has no pixels (" + std::to_string(width) + " x " +
                             std::to_string(height) + ")");
  }
  // Both factors fit in 32 bits for every caller, so the product cannot wrap; guard anyway.
  if (width > kMaxImagePixels || height > kMaxImagePixels || width * height > kMaxImagePixels) {
    throw EngineError::image("The image is too large: " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels exceeds the limit of " +
                             std::to_string(kMaxImagePixels) + " pixels");
  }
}

void check_pixel_buffer(const DecodedImage& image) {
  check_image_size(image.width, image.height);
  // Widened to 64 bits before multiplying; at the cap, four channels make 600,000,000 bytes.
  const std::uint64_t expected =
      std::uint64_t{image.width} * image.height * static_cast<unsigned>(image.channels());
  if (image.pixels.size() != expected) {
    throw EngineError::image("The pixel buffer holds " + std::to_string(image.pixels.size()) +
                             " bytes, expected " + std::to_string(expected));
  }
}

const char* image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::WebP: return "WebP";
    case ImageFormat::Bmp: return "BMP";
  }
  return "image";
}

}  // namespace rz::engine
