// Image bytes through every decoder: the first byte picks a decoder to force
// (or recognition from the content), the rest is the image. Whatever decodes
// is converted as the page builders convert it.
#include <cstdint>
#include <span>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"

using rz::engine::ImageFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> image(data + 1, size - 1);
  static constexpr ImageFormat kFormats[] = {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Gif, ImageFormat::WebP,
                                             ImageFormat::Bmp};
  try {
    const unsigned pick = data[0] % 6;
    auto decoded = pick == 5 ? rz::engine::decode_image_bytes(image) : rz::engine::decode_image_as(image, kFormats[pick]);
    (void)rz::engine::image_to_rgb8(decoded);
    (void)rz::engine::composite_on_white(rz::engine::image_to_rgba8(std::move(decoded)));
  } catch (const rz::engine::EngineError&) {
  }
  return 0;
}
