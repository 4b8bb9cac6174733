#pragma once
// The lines of a page text as every text export reads them: cut at line feeds,
// a carriage return just before a line feed dropped with it, no extra empty
// line after a final line feed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

// Calls `visit(line, number)` for every line, numbered from 1, blank lines
// included. The views point into `text`.
template <class Visit>
void for_each_text_line(std::string_view text, Visit&& visit) {
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::size_t stop = end;
    if (!last && stop > start && text[stop - 1] == '\r') --stop;
    visit(text.substr(start, stop - start), ++number);
    if (last) break;
    start = end + 1;
  }
}

// The lines that are not blank, each trimmed of Unicode white space.
std::vector<std::string_view> collect_trimmed_lines(std::string_view text);

}  // namespace rz::engine
