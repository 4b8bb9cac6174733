#pragma once
// Runs a reader on JSON text and gives back its error text ("" on success).

#include <string>
#include <string_view>

#include "payload/json/parse.h"
#include "payload/read/read_error.h"

namespace rz::payload::testing {

template <class Reader>
std::string read_error_of(Reader&& reader, std::string_view json) {
  const JsonValue value = parse_json(json);
  try {
    reader(JsonView(value));
  } catch (const ReadError& e) {
    return e.what();
  }
  return "";
}

template <class Reader>
auto read_ok(Reader&& reader, std::string_view json) {
  const JsonValue value = parse_json(json);
  return reader(JsonView(value));
}

struct ErrorCase {
  const char* json;
  const char* error;  // "" when the read succeeds
};

}  // namespace rz::payload::testing
