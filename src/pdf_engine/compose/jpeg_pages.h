#pragma once
// JPEG page images (data URLs, as the page renders them) to a new PDF: one page
// per image, 595 points wide and as tall as the image's aspect asks (at least
// 100 points), the JPEG data embedded unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "payload/bytes.h"

namespace rz::engine {

// Writes the PDF to `output_path` through the safe save and returns the size
// of the file written. An empty list: EngineError::invalid "No pages provided
// for compression".
std::uint64_t write_jpeg_pages_pdf(const std::vector<std::string>& jpeg_data_urls,
                                   const std::string& output_path);

// The PDF as bytes. An empty list: EngineError::invalid "No pages provided".
Bytes build_jpeg_pages_pdf(const std::vector<std::string>& jpeg_data_urls);

// Both: EngineError::base64 for a data URL that is not Base64; EngineError::image
// for data that is not a readable JPEG (another image format included).

}  // namespace rz::engine
