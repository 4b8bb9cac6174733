#pragma once
// Text drawn with the engine's QuorvaF1 font (Helvetica, WinAnsi encoding) and
// the colours given as "#rrggbb".

#include <optional>
#include <string>
#include <string_view>

namespace rz::engine {

// The body of a PDF literal string (the caller adds the parentheses): ASCII
// only, Windows-1252 characters as octal escapes, everything else "?", tab and
// line breaks as spaces.
std::string encode_pdf_text(std::string_view utf8);

// The Windows-1252 byte of a code point, if it has one (0x20..0xFF, excluding
// the C1 controls).
std::optional<unsigned char> windows_1252_byte(char32_t code_point);

struct Rgb {
  float r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// "#ff8000" -> 1, 128/255, 0. Leading number signs are dropped; exactly six
// bytes must remain, else black; a pair that is not hexadecimal gives 0.
Rgb parse_hex_color(std::string_view text);

}  // namespace rz::engine
