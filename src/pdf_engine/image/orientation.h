#pragma once
// The orientation a camera records in a JPEG's Exif data (TIFF tag 274): the
// sensor's rows are stored as shot and the tag tells viewers how to turn or
// mirror them, so a portrait photo is often stored landscape with tag 6.
// Image viewers and browsers show the picture turned; a page made from the
// stored pixels alone would show it on its side.

#include <cstdint>
#include <span>

#include "pdf_engine/image/image.h"

namespace rz::engine {

// The orientation (1 to 8) from the Exif data of a JPEG file's first APP1
// segment; 1 when there is none or it cannot be read.
int jpeg_exif_orientation(std::span<const std::uint8_t> jpeg);

// The image turned and mirrored as `orientation` asks, so that its rows run
// from the top as a viewer shows them; 1 and unknown values leave it as it is.
DecodedImage apply_exif_orientation(DecodedImage image, int orientation);

// `image`, decoded from `data`, turned as the Exif orientation asks when
// `data` is a JPEG.
DecodedImage upright(DecodedImage image, std::span<const std::uint8_t> data);

}  // namespace rz::engine
