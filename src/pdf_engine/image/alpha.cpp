#include <cstring>

#include "pdf_engine/image/codecs.h"

namespace rz::engine::codecs {

void drop_alpha_if_opaque(DecodedImage& image) {
  if (image.layout != PixelLayout::Rgba) return;
  const std::size_t count = std::size_t{image.width} * image.height;
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i * 4 + 3] != 255) return;
  }
  // Each triple moves left, never over bytes not yet moved.
  for (std::size_t i = 0; i < count; ++i) std::memmove(p + i * 3, p + i * 4, 3);
  image.pixels.resize(count * 3);
  image.pixels.shrink_to_fit();
  image.layout = PixelLayout::Rgb;
}

}  // namespace rz::engine::codecs
