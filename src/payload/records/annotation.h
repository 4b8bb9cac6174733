#pragma once
// One mark the user placed on a page, to be burned into its content. All
// positions and sizes are fractions of the page as the user sees it: x from
// the left edge, y from the top edge, 0..1 (not checked when read).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rz::payload {

struct AnnotationPoint {
  float x = 0;
  float y = 0;
};

struct AnnotationItem {
  std::string id;
  std::uint32_t page = 0;  // 1-based
  std::string kind;        // text, note, rect, ink, image, signature, redact, ...
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::string color;  // #rrggbb
  std::optional<float> opacity;
  std::optional<float> stroke_width;
  std::optional<std::string> text;
  std::optional<float> font_size;
  std::optional<std::string> font_family;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> opaque_bg;
  std::optional<std::string> bg_color;
  // An edit of text already printed on the page: that text and its box.
  std::optional<std::string> original_text;
  std::optional<float> orig_x;
  std::optional<float> orig_y;
  std::optional<float> orig_width;
  std::optional<float> orig_height;
  std::optional<std::string> text_align;  // left, center, right
  std::optional<float> rotation;          // degrees
  std::optional<std::vector<AnnotationPoint>> points;
  std::optional<std::string> image_data;  // data URL
};

}  // namespace rz::payload
