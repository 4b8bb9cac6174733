#pragma once
// Pixel layout conversions. Each takes the image by value so a caller that
// moves an image already in the wanted layout pays no copy.

#include "pdf_engine/image/image.h"

namespace rz::engine {

// 8-bit RGB; grey is expanded and any alpha channel is dropped without blending
// (fully transparent pixels show their stored colour).
DecodedImage image_to_rgb8(DecodedImage image);

// 8-bit RGBA; images without alpha become fully opaque.
DecodedImage image_to_rgba8(DecodedImage image);

// Blends transparent pixels onto a white background and drops the alpha
// channel, keeping grey images grey. Images without alpha are returned as they are.
DecodedImage composite_on_white(DecodedImage image);

}  // namespace rz::engine
