/*
 * Yields page numbers counted from 1: a range with text left after trimming goes to the parser,
 * and otherwise 3 pages give 1, 2, 3 and 0 pages an empty list.
 */
#include "pdf_engine/document/page_selection.h"

#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {

std::vector<std::uint32_t> selected_pages(const std::optional<std::string>& page_range,
                                          std::uint32_t page_count) {
  if (page_range) {
    const std::string_view trimmed = trim_unicode_white_space(*page_range);
    if (!trimmed.empty()) return parse_page_ranges(trimmed, page_count);
  }
  std::vector<std::uint32_t> all(page_count);
  for (std::uint32_t i = 0; i < page_count; ++i) all[i] = i + 1;
  return all;
}

}  // namespace rz::engine
