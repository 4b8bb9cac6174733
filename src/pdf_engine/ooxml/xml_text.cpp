/*
 * Walks a UTF-8 text once, copying unchanged stretches in bulk and stopping only at bytes to
 * replace or drop. ASCII is decided byte by byte; other bytes go through the checked decoder,
 * which tells damage from a real U+FFFD.
 */
#include "pdf_engine/ooxml/xml_text.h"

#include "pdf_engine/core/unicode.h"

namespace rz::engine {

char32_t next_checked_code_point(std::string_view text, std::size_t& pos, bool& valid) {
  const std::size_t start = pos;
  const char32_t c = next_code_point(text, pos);
  // A decoder result of U+FFFD is ambiguous, so the bytes consumed decide: the three-byte encoding
  // of U+FFFD itself is valid input.
  valid = c != 0xFFFD || text.substr(start, pos - start) == "\xEF\xBF\xBD";
  return c;
}

void append_xml_escaped(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  std::size_t plain = 0;  // start of the bytes not yet copied
  // For "a<b" this copies "a" at the '<', the entity follows, plain becomes 2, and the last flush
  // copies "b".
  const auto flush = [&](std::size_t end) { out.append(text.data() + plain, end - plain); };
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      std::size_t next = pos;
      bool valid = true;
      const char32_t c = next_checked_code_point(text, next, valid);
      const bool invalid = !valid;
      // Both cases cut the run here, but U+FFFE and U+FFFF vanish without a replacement.
      if (invalid || c == 0xFFFE || c == 0xFFFF) {
        flush(pos);
        if (invalid) out += "\xEF\xBF\xBD";
        plain = next;
      }
      pos = next;
      continue;
    }
    const char* entity = nullptr;
    bool drop = false;
    switch (byte) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      case '\t':
      case '\n':
      case '\r': break;
      default: drop = byte < 0x20;
    }
    if (entity || drop) {
      flush(pos);
      if (entity) out += entity;
      plain = pos + 1;
    }
    ++pos;
  }
  flush(pos);
}

std::string escape_xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

}  // namespace rz::engine
