#pragma once
// Small UTF-8 helpers: decoding to code points and trimming Unicode white space.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payload/utf8.h"

namespace rz::engine {

// Decodes one code point at `pos` and advances it; an invalid or truncated
// sequence gives U+FFFD and advances one byte.
char32_t next_code_point(std::string_view text, std::size_t& pos);
std::u32string utf8_to_u32(std::string_view text);
// True when `bytes` is well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);
using rz::append_utf8;
// `bytes` as UTF-8 with every byte of an invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// UTF-16 code units (two bytes each, in the given byte order) as UTF-8; an
// unpaired surrogate becomes U+FFFD and a final odd byte is dropped.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c);
// `text` without White_Space characters at both ends.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace rz::engine
