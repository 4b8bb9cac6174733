#pragma once
// What the user chose in a tool dialog, handed to one engine entry each.
// Values are taken as sent; clamps and checks belong to the engine.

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
  // Slot texts; may hold the placeholders {page} and {total}.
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

struct UpdateMetadataInput {
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
};

}  // namespace rz::payload
