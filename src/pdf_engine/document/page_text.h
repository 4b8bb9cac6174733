#pragma once
// The text of every page, in page order, in the reading order the text
// library finds (its own spacing and line breaks).

#include <span>
#include <string>
#include <vector>

namespace rz::engine {

// One text per page; a page whose text cannot be extracted gives "". Fails
// only when the file cannot be read or loaded (a document that needs a
// password included).
std::vector<std::string> extract_page_texts(const std::string& path);
std::vector<std::string> extract_page_texts_bytes(std::span<const std::uint8_t> bytes);

}  // namespace rz::engine
