#pragma once
// Page texts as a plain 4:3 presentation: each page's first non-blank line is
// the title of its slides and the following lines fill their bodies, 22 to a
// slide; further slides of a page are titled "<first line> (cont. N)".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

struct TextSlide {
  std::string title;
  std::vector<std::string_view> lines;  // views into the page texts
};

// The slides the pages make, in order. No pages count as one page reading
// "(Empty Document)"; a page without text gives one slide titled "Slide <k>"
// (k counting pages).
std::vector<TextSlide> plan_text_slides(const std::vector<std::string>& pages);

// A 4:3 slide of a bold 24-point title and 14-point body lines (one paragraph
// holding a space when there are none). `shrink_body` lets the body's text
// shrink into its box when it holds more lines than fit.
std::string text_slide_part(std::string_view title, std::span<const std::string_view> lines,
                            bool shrink_body);

// Writes the presentation and returns its number of slides (at least 1).
std::uint32_t write_text_pptx(const std::vector<std::string>& pages, const std::string& output_path);

}  // namespace rz::engine
