#pragma once
// The pages a document tool works on: a range typed by the user, or all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rz::engine {

// None, or a text that is blank after trimming, selects 1..page_count;
// otherwise the trimmed text is parsed as a page range (its errors thrown).
std::vector<std::uint32_t> selected_pages(const std::optional<std::string>& page_range,
                                          std::uint32_t page_count);

}  // namespace rz::engine
