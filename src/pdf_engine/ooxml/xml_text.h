#pragma once
// The one XML text escape of every Office part we write. Besides the five
// entities it drops every character XML 1.0 forbids (C0 controls other than
// tab, line feed and carriage return; U+FFFE and U+FFFF): a single one makes
// the whole part unreadable, and Word and LibreOffice then refuse the file.
// Invalid UTF-8 becomes U+FFFD, one per bad byte.

#include <string>
#include <string_view>

namespace rz::engine {

// One code point of `text` at `pos` (advanced past it); `valid` is false for
// a byte that starts no UTF-8 sequence (the result is then U+FFFD).
char32_t next_checked_code_point(std::string_view text, std::size_t& pos, bool& valid);

void append_xml_escaped(std::string& out, std::string_view text);
std::string escape_xml_text(std::string_view text);

// The same escape under the name the page-text writers use.
inline std::string escape_xml_entities(std::string_view text) {
  return escape_xml_text(text);
}

}  // namespace rz::engine
