#pragma once
// Page selections typed by users ("1,3-5,8") and page lists sent as numbers.

#include <cstdint>
#include <string_view>
#include <vector>

namespace rz::engine {

// The pages named, in the order given, ranges expanded ascending, duplicates
// kept. Throws EngineError::invalid with the message of the first bad part,
// or "No valid pages specified" when nothing is named.
std::vector<std::uint32_t> parse_page_ranges(std::string_view text, std::uint32_t page_count);

// The numbers n with 1 <= n <= page_count, in input order, duplicates kept.
std::vector<std::uint32_t> filter_valid_page_numbers(const std::vector<std::uint32_t>& pages,
                                                     std::uint32_t page_count);

}  // namespace rz::engine
