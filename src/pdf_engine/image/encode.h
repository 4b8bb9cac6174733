#pragma once
// Encoders for images the engine produces itself (edited pixels, test
// fixtures). Both check the pixel buffer against the size first and throw
// EngineError::image on any failure.

#include "payload/bytes.h"
#include "pdf_engine/image/image.h"

namespace rz::engine {

// Any layout; written as 8-bit grey, grey+alpha, RGB or RGBA.
Bytes encode_png(const DecodedImage& image);

// Grey or RGB only (JPEG has no alpha: composite first). Quality 1..100.
Bytes encode_jpeg(const DecodedImage& image, int quality = 90);

}  // namespace rz::engine
