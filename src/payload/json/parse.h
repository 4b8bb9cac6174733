#pragma once
// Parses JSON text into a JsonValue through nlohmann/json's event interface,
// so large byte arrays go straight into byte vectors.

#include <stdexcept>
#include <string_view>

#include "payload/json/value.h"

namespace rz::payload {

// The text is not valid JSON (or nests deeper than kMaxJsonDepth).
class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxJsonDepth = 512;

// Throws JsonSyntaxError with the parser's message.
JsonValue parse_json(std::string_view text);

}  // namespace rz::payload
