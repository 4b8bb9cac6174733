/*
 * Compresses a decoded image into a PNG file held in memory through libpng's simplified API, with
 * the pixel layout choosing the matching libpng format.
 */
#include <png.h>

#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/encode.h"

namespace rz::engine {

Bytes encode_png(const DecodedImage& image) {
  check_pixel_buffer(image);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  switch (image.layout) {
    case PixelLayout::Gray: png.format = PNG_FORMAT_GRAY; break;
    case PixelLayout::GrayAlpha: png.format = PNG_FORMAT_GA; break;
    case PixelLayout::Rgb: png.format = PNG_FORMAT_RGB; break;
    case PixelLayout::Rgba: png.format = PNG_FORMAT_RGBA; break;
  }
  // Room for the worst case (stored blocks), trimmed afterwards: one pass only.
  Bytes out(PNG_IMAGE_PNG_SIZE_MAX(png));
  // Goes in as the capacity of `out` and comes back as the number of bytes written, which the
  // final resize uses.
  png_alloc_size_t size = out.size();
  const int ok = png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr);
  // The message is copied and libpng's state freed before the throw, so a failed write releases it
  // too.
  std::string message = png.message;
  png_image_free(&png);
  if (!ok) throw EngineError::image("PNG encode error: " + message);
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

}  // namespace rz::engine
