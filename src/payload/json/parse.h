#pragma once
// Parses JSON text into a JsonValue: a quick pass for well-formed text, and
// nlohmann/json's event interface for the rest (and for its error texts); both
// put large byte arrays straight into byte vectors.

#include <stdexcept>
#include <string_view>

#include "payload/json/fast_parse.h"
#include "payload/json/value.h"

namespace rz::payload {

// The text is not valid JSON (or nests deeper than kMaxJsonDepth).
class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonSyntaxError with the parser's message.
JsonValue parse_json(std::string_view text);

// The event-based parse alone, without the quick first pass.
JsonValue parse_json_events(std::string_view text);

}  // namespace rz::payload
