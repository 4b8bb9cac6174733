#pragma once
// Renaming a name key in the raw bytes of a file, without parsing it: how a
// key the library would misread is taken out of its sight (and brought back
// in what it writes). Offsets never move: the new name has the old one's length.

#include <span>
#include <string_view>

#include "payload/bytes.h"

namespace rz::engine {

// Whether the name token that starts at `at` (its slash) ends at `end`.
bool name_ends_at(std::string_view text, std::size_t end);

// `bytes` with every name token `name` ("/Encrypt", not "/EncryptMetadata")
// replaced by `replacement`, which must be as long.
Bytes with_name_renamed(std::span<const std::uint8_t> bytes, std::string_view name, std::string_view replacement);

// Renames every name token `name` in bytes [from, to) of `bytes`.
void rename_names_in(Bytes& bytes, std::size_t from, std::size_t to, std::string_view name,
                     std::string_view replacement);

// Renames the last name token `name` in `bytes` to `replacement` (as long);
// false when there is none.
bool rename_last_name(Bytes& bytes, std::string_view name, std::string_view replacement);

}  // namespace rz::engine
