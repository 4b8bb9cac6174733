#pragma once
// Image files (PNG, JPEG, GIF, WebP, BMP) to a new PDF: one A4 portrait page
// per image, the picture scaled to fit inside a 24-point margin and centred.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Writes the PDF to `output_path` through the safe save (a failure leaves the
// target as it was) and returns the page count, one page per path, in order.
// The decoder is chosen by each file's extension. Transparent pixels are
// composited onto white. Errors: EngineError::invalid "Please select at least
// one image file" for an empty list; EngineError::image for a file that cannot
// be read or decoded (nothing is written); EngineError::io for the output.
std::uint32_t write_images_pdf(const std::vector<std::string>& image_paths, const std::string& output_path);

}  // namespace rz::engine
