/*
 * Finds names by plain text search, then checks the byte after each hit to tell a whole name from
 * the start of a longer one. Replacements are written over the old bytes in place, which is why
 * both names must have equal length; a mismatch throws before anything is changed.
 */
#include "pdf_engine/core/raw_names.h"

#include <algorithm>
#include <stdexcept>

namespace rz::engine {

bool name_ends_at(std::string_view text, std::size_t end) {
  return end >= text.size() || std::string_view(" \t\r\n\f\v()<>[]{}/%").find(text[end]) != std::string_view::npos ||
         text[end] == '\0';
}

void rename_names_in(Bytes& bytes, std::size_t from, std::size_t to, std::string_view name,
                     std::string_view replacement) {
  if (replacement.size() != name.size()) throw std::logic_error("a renamed name must keep its length");
  to = std::min(to, bytes.size());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), to);
  for (auto at = text.find(name, from); at != std::string_view::npos; at = text.find(name, at + 1)) {
    // A hit for "/Encrypt" inside "/EncryptMetadata" is followed by "M", which ends no name, so it
    // is left alone.
    if (name_ends_at(text, at + name.size()))
      std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

Bytes with_name_renamed(std::span<const std::uint8_t> bytes, std::string_view name, std::string_view replacement) {
  Bytes renamed(bytes.begin(), bytes.end());
  rename_names_in(renamed, 0, renamed.size(), name, replacement);
  return renamed;
}

bool rename_last_name(Bytes& bytes, std::string_view name, std::string_view replacement) {
  if (replacement.size() != name.size()) throw std::logic_error("a renamed name must keep its length");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t from = std::string_view::npos;;) {
    const std::size_t at = text.rfind(name, from);
    if (at == std::string_view::npos) return false;
    if (name_ends_at(text, at + name.size())) {
      std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      return true;
    }
    // At offset 0 nothing is left to search, and `at - 1` would wrap to npos and start again from
    // the end.
    if (at == 0) return false;
    from = at - 1;
  }
}

}  // namespace rz::engine
