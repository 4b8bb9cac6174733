#pragma once
// Cropping pages: a new CropBox inside each selected page's current one.

#include <cstdint>
#include <optional>
#include <string>

namespace rz::engine {

// Moves the edges of each selected page's crop box inward by the margins (in
// points, named after the edges as the user sees the page: a rotated page is
// cropped in its shown orientation) and writes the result to `output_path`.
// Margins below 0 are refused before anything is read; a page that would keep
// 20 points or less in width or height fails the whole call. Returns the number
// of crop boxes written.
std::uint32_t crop_pages_file(const std::string& input_path, const std::string& output_path, float margin_left,
                              float margin_right, float margin_top, float margin_bottom,
                              const std::optional<std::string>& page_range);

}  // namespace rz::engine
