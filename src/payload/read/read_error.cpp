#include "payload/read/read_error.h"

#include <charconv>
#include <cstring>

namespace rz::payload {
namespace {

void append_integer(std::string& out, auto value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Shortest text that reads back as the same double, always marked as a float.
void append_float(std::string& out, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (text.find_first_of(".eEn") == std::string_view::npos) out.append(".0");
}

// Quoted, with quote and backslash escaped and control characters spelt out.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\0': out.append("\\0"); break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out.append("\\u{");
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out.push_back('}');
        } else {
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
      append_float(out, value.as_float());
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
