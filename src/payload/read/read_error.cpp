/*
 * Builds the message text of a read failure and throws it as a ReadError. describe_json chooses
 * the wording by the kind of the value and leaves integers, floats and strings to append helpers;
 * the fail functions put that wording, a length or a key into a fixed pattern. They never return,
 * so a reader can call one as the last act of a branch.
 */
#include "payload/read/read_error.h"

#include <charconv>
#include <cstring>

#include "payload/json/writer.h"

namespace rz::payload {
namespace {

// The longest 64-bit integers, such as -9223372036854775808, take 20 characters, so the buffer
// always suffices and the error code needs no check. to_chars writes no terminating null, hence
// the append up to `ptr`.
void append_integer(std::string& out, auto value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_hex_escape(std::string& out, unsigned c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\u{");
  if (c >= 0x10) out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
  out.push_back('}');
}

// Quoted, with quote and backslash escaped and control characters (C0, DEL
// and C1) spelt out.
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        // After C2 the second byte equals the code point (C2 85 is U+0085), so it is printed as it
        // is and then skipped.
        append_hex_escape(out, next);
        ++i;
        continue;
      }
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\0': out.append("\\0"); break;
      default:
        if (c < 0x20 || c == 0x7F) {
          append_hex_escape(out, c);
        } else {
          // Bytes of other multi-byte characters pass through one by one, unchanged.
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::string describe_json(JsonView value) {
  std::string out;
  switch (value.kind()) {
    case JsonKind::Null: return "null";
    case JsonKind::Boolean: return value.as_boolean() ? "boolean `true`" : "boolean `false`";
    case JsonKind::Unsigned:
      out = "integer `";
      append_integer(out, value.as_unsigned());
      out.push_back('`');
      return out;
    case JsonKind::Signed:
      out = "integer `";
      append_integer(out, value.as_signed());
      out.push_back('`');
      return out;
    case JsonKind::Float:
      out = "floating point `";
      append_float_text(out, value.as_float());
      out.push_back('`');
      return out;
    case JsonKind::String:
      out = "string ";
      append_quoted(out, value.as_string());
      return out;
    case JsonKind::Array: return "sequence";
    case JsonKind::Object: return "map";
  }
  return "value";
}

void fail_invalid_type(JsonView value, std::string_view expected) {
  throw ReadError("invalid type: " + describe_json(value) + ", expected " + std::string(expected));
}

// For a value of an accepted kind that is out of range, such as 300 for a u8; a wrong kind goes to
// fail_invalid_type.
void fail_invalid_value(JsonView value, std::string_view expected) {
  throw ReadError("invalid value: " + describe_json(value) + ", expected " + std::string(expected));
}

void fail_invalid_length(std::size_t length, std::string_view expected) {
  throw ReadError("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

void fail_missing_field(std::string_view key) {
  throw ReadError("missing field `" + std::string(key) + "`");
}

void fail_duplicate_field(std::string_view key) {
  throw ReadError("duplicate field `" + std::string(key) + "`");
}

}  // namespace rz::payload
