#include <png.h>

#include <cstring>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/codecs.h"

namespace rz::engine::codecs {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void fail(const png_image& image) {
  throw EngineError::image(std::string("PNG decode error: ") + image.message);
}

// Frees libpng's state on every path out, success or exception.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage() { png_image_free(&image); }
};

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

DecodedImage decode_png(Input data) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size())) fail(png.image);
  check_image_size(png.image.width, png.image.height);

  // 16-bit samples and palettes come out as 8-bit grey or RGB, with alpha only
  // when the file has any (an alpha channel or a tRNS chunk).
  const bool colour = (png.image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  const bool alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  DecodedImage out;
  out.format = ImageFormat::Png;
  out.width = png.image.width;
  out.height = png.image.height;
  if (colour) {
    png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out.layout = alpha ? PixelLayout::Rgba : PixelLayout::Rgb;
  } else {
    png.image.format = alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
    out.layout = alpha ? PixelLayout::GrayAlpha : PixelLayout::Gray;
  }
  out.pixels.resize(std::size_t{out.width} * out.height * static_cast<std::size_t>(out.channels()));
  if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), 0, nullptr)) fail(png.image);
  return out;
}

Header png_header(Input data) {
  // Signature, IHDR length, "IHDR", width, height.
  if (data.size() < 24 || std::memcmp(data.data(), kSignature, 8) != 0 ||
      std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
    throw EngineError::image("PNG decode error: missing or damaged IHDR header");
  }
  Header header;
  header.width = be32(data.data() + 16);
  header.height = be32(data.data() + 20);
  return header;
}

}  // namespace rz::engine::codecs
