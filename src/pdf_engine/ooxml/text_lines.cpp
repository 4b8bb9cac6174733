/*
 * Collects the non-blank lines of a text as trimmed views, so the text must outlive the result.
 */
#include "pdf_engine/ooxml/text_lines.h"

#include "pdf_engine/core/unicode.h"

namespace rz::engine {

std::vector<std::string_view> collect_trimmed_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(4);
  for_each_text_line(text, [&](std::string_view line, std::size_t) {
    const std::string_view trimmed = trim_unicode_white_space(line);
    if (!trimmed.empty()) lines.push_back(trimmed);
  });
  return lines;
}

}  // namespace rz::engine
