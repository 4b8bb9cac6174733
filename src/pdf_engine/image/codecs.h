#pragma once
// One decoder per format, each given the whole encoded file. They check the
// pixel size against the cap before allocating and throw EngineError::image
// with the codec's own message on any failure.

#include <cstdint>
#include <span>

#include "pdf_engine/image/image.h"

namespace rz::engine::codecs {

using Input = std::span<const std::uint8_t>;

// Pixel size (and, for JPEG, component count) without decoding the pixels.
struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int jpeg_components = 0;
};

DecodedImage decode_png(Input data);
DecodedImage decode_jpeg(Input data);
DecodedImage decode_gif(Input data);
DecodedImage decode_webp(Input data);
DecodedImage decode_bmp(Input data);

Header png_header(Input data);
Header jpeg_header(Input data);
Header gif_header(Input data);
Header webp_header(Input data);
Header bmp_header(Input data);

// Turns an RGBA image into RGB in place when every pixel is opaque.
void drop_alpha_if_opaque(DecodedImage& image);

}  // namespace rz::engine::codecs
