#pragma once
// The one failure of every reader: a single message text, with no position.
// The command layer puts it after its own words naming the argument and the
// command; the texts follow one fixed pattern ("invalid type: ..., expected
// ...") because the interface shows them to the user.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "payload/json/value.h"

namespace rz::payload {

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a value is named in messages: null, boolean `true`, integer `-1`,
// floating point `3.0`, string "a\"b", sequence, map.
std::string describe_json(JsonView value);

[[noreturn]] void fail_invalid_type(JsonView value, std::string_view expected);
[[noreturn]] void fail_invalid_value(JsonView value, std::string_view expected);
[[noreturn]] void fail_invalid_length(std::size_t length, std::string_view expected);
[[noreturn]] void fail_missing_field(std::string_view key);
[[noreturn]] void fail_duplicate_field(std::string_view key);

}  // namespace rz::payload
