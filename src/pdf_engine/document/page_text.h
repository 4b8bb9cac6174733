#pragma once
// The text of every page, in page order, in the reading order the text
// library finds (its own spacing and line breaks).

#include <span>
#include <string>
#include <vector>

namespace rz::engine {

// How a page's text is laid out: in reading order, or each line of the page
// as it stands, words placed by their position (columns of a table stay
// apart, separated by runs of spaces).
enum class TextLayout { Reading, Physical };

// One text per page; a page whose text cannot be extracted gives "". Fails
// only when the file cannot be read or loaded (a document that needs a
// password included).
std::vector<std::string> extract_page_texts(const std::string& path, TextLayout layout = TextLayout::Reading);
std::vector<std::string> extract_page_texts_bytes(std::span<const std::uint8_t> bytes,
                                                  TextLayout layout = TextLayout::Reading);

}  // namespace rz::engine
