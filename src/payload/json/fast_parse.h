#pragma once
// A quick first pass over request text: most requests are well-formed and
// many carry megabytes of byte arrays, which this reads without one parser
// event per number. It builds exactly the tree parse_json documents, or gives
// up, and parse_json then takes the event-based road, which also words every
// error.

#include <optional>
#include <string_view>

#include "payload/json/value.h"

namespace rz::payload {

// The tree of `text`, or std::nullopt when the text is not plainly valid JSON
// (bad syntax, nesting deeper than kMaxJsonDepth, invalid UTF-8, integers of
// more than 18 digits, numbers out of range).
std::optional<JsonValue> parse_json_fast(std::string_view text);

}  // namespace rz::payload
