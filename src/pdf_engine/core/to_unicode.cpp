/*
 * Finds the character codes that a font's ToUnicode map turns into a single space. The stream is
 * decoded and split into tokens, and one pass over them tracks whether it is inside a bfchar or a
 * bfrange section. Tokens outside those sections are passed over.
 */
#include "pdf_engine/core/to_unicode.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// The bytes of a hexadecimal string token "<0020>"; nothing for other tokens.
std::optional<std::string> hex_token(std::string_view token) {
  if (token.size() < 2 || token.front() != '<' || token.back() != '>') return std::nullopt;
  std::string bytes;
  int high = -1;
  for (const char c : token.substr(1, token.size() - 2)) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // Characters that are not hexadecimal digits, such as white space, are skipped without ending
    // the string.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  // An odd last digit is completed with 0, as in PDF strings: "<002>" reads as 00 20.
  if (high >= 0) bytes += static_cast<char>(high * 16);
  return bytes;
}

std::uint32_t code_value(const std::string& bytes) {
  std::uint32_t value = 0;
  // Only the first four bytes count, which is what the result can hold. The length of the code is
  // lost: <03> and <0003> both give 3.
  for (const char c : bytes.substr(0, 4)) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

// Tokens of a CMap: hexadecimal strings, brackets and words.
std::vector<std::string_view> cmap_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '<' || c == '[' || c == ']') {
      const std::size_t end = c == '<' ? text.find('>', i) : i;
      // An unclosed "<" ends the scan, but the tokens found before it are kept.
      if (end == text.npos) break;
      tokens.push_back(text.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0') {
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !std::strchr(" \n\r\t\f<[]", text[end]) && text[end] != '\0') ++end;
      tokens.push_back(text.substr(i, std::max<std::size_t>(end - i, 1)));
      i = std::max(end, i + 1);
    }
  }
  return tokens;
}

}  // namespace

std::set<std::uint32_t> read_space_codes(const PdfObject& to_unicode) {
  std::set<std::uint32_t> spaces;
  if (!to_unicode.is_stream()) return spaces;
  std::string text;
  try {
    text = to_unicode.stream_data();
  } catch (const EngineError&) {
    return spaces;
  }
  const auto tokens = cmap_tokens(text);
  // The explicit length is needed because the text, a UTF-16BE space, begins with a zero byte.
  const std::string space("\0 ", 2);
  enum { None, Chars, Ranges } section = None;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i];
    if (t == "beginbfchar")
      section = Chars;
    else if (t == "beginbfrange")
      section = Ranges;
    else if (t == "endbfchar" || t == "endbfrange")
      section = None;
    else if (section == Chars && i + 1 < tokens.size()) {
      const auto source = hex_token(t), target = hex_token(tokens[i + 1]);
      if (source && target && *target == space) spaces.insert(code_value(*source));
      // Steps over the target, so that it is not taken for the next source code.
      ++i;
    } else if (section == Ranges && i + 2 < tokens.size()) {
      const auto low = hex_token(t), high = hex_token(tokens[i + 1]);
      // Moves on by one token only, so reading can fall back into step after a damaged entry.
      if (!low || !high) continue;
      const std::uint32_t first = code_value(*low), last = code_value(*high);
      if (tokens[i + 2] == "[") {
        std::uint32_t code = first;
        // The n-th array element belongs to code first + n: <0010> <0012> [<0041> <0020>] makes
        // 0x11 a space. The loop stops on "]", which the outer loop then passes.
        for (i += 3; i < tokens.size() && tokens[i] != "]"; ++i, ++code) {
          const auto target = hex_token(tokens[i]);
          if (target && *target == space) spaces.insert(code);
        }
        continue;
      }
      const auto target = hex_token(tokens[i + 2]);
      // A range counts up in the last byte of its target.
      if (target && target->size() == 2 && (*target)[0] == '\0') {
        const std::uint32_t start = static_cast<unsigned char>((*target)[1]);
        // Tests whether the range reaches 0x20. With <0003> <0010> <001E> the space lies 2 codes
        // in, at code 5. The last test rejects reversed ranges, whose unsigned difference would
        // wrap.
        if (start <= 0x20 && 0x20 - start <= last - first && last >= first)
          spaces.insert(first + (0x20 - start));
      }
      i += 2;
    }
  }
  return spaces;
}

}  // namespace rz::engine
