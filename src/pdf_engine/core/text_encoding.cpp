/*
 * Converts UTF-8 text into the escaped body of a PDF string, and hexadecimal colour text into
 * components from 0 to 1. The text encoder decodes one code point at a time, copies or escapes
 * printable ASCII itself and asks the Windows-1252 lookup about the rest.
 */
#include "pdf_engine/core/text_encoding.h"

#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

// Windows-1252 places these characters in 0x80..0x9F.
struct HighByte {
  char32_t code_point;
  unsigned char byte;
};
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no entry, so no code point encodes to them.
constexpr HighByte kHighRow[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hexadecimal digits, or "+" and one digit (as an unsigned number parser
// would read it); anything else is unreadable and counts 0.
int read_pair(char a, char b) {
  if (a == '+') {
    const int d = hex_digit(b);
    return d < 0 ? 0 : d;
  }
  const int hi = hex_digit(a), lo = hex_digit(b);
  return (hi < 0 || lo < 0) ? 0 : hi * 16 + lo;
}

}  // namespace

std::optional<unsigned char> windows_1252_byte(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7E) return static_cast<unsigned char>(cp);
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<unsigned char>(cp);
  for (const auto& entry : kHighRow) {
    if (entry.code_point == cp) return entry.byte;
  }
  return std::nullopt;
}

std::string encode_pdf_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = next_code_point(utf8, pos);
    if (cp == '\t' || cp == '\n' || cp == '\r') {
      out += ' ';
    } else if (cp == '(' || cp == ')' || cp == '\\') {
      // Unescaped, these characters could end or nest the PDF string or start an escape.
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (const auto byte = windows_1252_byte(cp)) {
      out += '\\';
      // Three octal digits are written in every case, so a digit that follows in the text cannot
      // be read as part of the escape. The euro sign is byte 0x80 and becomes \200.
      out += static_cast<char>('0' + ((*byte >> 6) & 7));
      out += static_cast<char>('0' + ((*byte >> 3) & 7));
      out += static_cast<char>('0' + (*byte & 7));
    } else {
      out += '?';
    }
  }
  return out;
}

Rgb parse_hex_color(std::string_view text) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return {};
  // Each pair is judged alone: "zz8000" gives 0, 128/255, 0.
  return {read_pair(text[0], text[1]) / 255.0f, read_pair(text[2], text[3]) / 255.0f,
          read_pair(text[4], text[5]) / 255.0f};
}

}  // namespace rz::engine
