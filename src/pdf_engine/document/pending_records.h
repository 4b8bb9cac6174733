#pragma once
// Option and result records of the document tools, until the payload layer
// provides them (same names and fields).

#include <cstdint>
#include <optional>
#include <string>

namespace rz::payload {

struct WatermarkOptions {
  std::string text;
  float font_size = 0;
  float opacity = 0;
  float angle_deg = 0;
  std::string color;                      // #rrggbb
  std::optional<std::string> page_range;  // none or blank: every page
};

struct HeaderFooterOptions {
  std::string header_left;
  std::string header_center;
  std::string header_right;
  std::string footer_left;
  std::string footer_center;
  std::string footer_right;
  bool include_page_numbers = false;
  float font_size = 0;
};

struct EncryptOptions {
  std::string user_password;
  std::string owner_password;
  bool allow_print = false;
  bool allow_copy = false;
  bool allow_modify = false;
};

struct CompressResult {
  std::uint64_t original_size = 0;
  std::uint64_t compressed_size = 0;
  float saved_percent = 0;
  std::string output_path;
};

}  // namespace rz::payload
