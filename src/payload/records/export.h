#pragma once
// Page content sent for the Office and archive exports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rz::payload {

// One page of an image-rich export: its text, with an optional page image.
struct ExportPagePayload {
  std::string text;
  std::optional<std::string> image_data_url;
  std::optional<std::uint32_t> width_px;
  std::optional<std::uint32_t> height_px;
};

// One file of the archive of page images.
struct ZipImageEntry {
  std::string file_name;
  std::string data_url;
};

struct XlsxSheetInput {
  std::string name;
  std::vector<std::vector<std::string>> rows;  // cell texts; rows may differ in length
};

// A slide with either a picture or a title and body lines.
struct PptxSlideInput {
  float width_pt = 0;
  float height_pt = 0;
  std::optional<std::string> jpeg_data_url;
  std::optional<std::string> title;
  std::optional<std::vector<std::string>> body_lines;  // none differs from an empty list
};

}  // namespace rz::payload
