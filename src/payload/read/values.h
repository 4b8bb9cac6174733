#pragma once
// Readers of the plain field types. Each accepts exactly the JSON kinds of its
// type and fails with the invalid-type or invalid-value text otherwise; a
// string never becomes a number, nor a number a string.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "payload/read/read_error.h"

namespace rz::payload {

std::string read_string(JsonView value);
bool read_bool(JsonView value);
// Any number, rounded to the nearest float; beyond the float range it becomes
// an infinity of the same sign.
float read_f32(JsonView value);
std::uint8_t read_u8(JsonView value);
std::uint32_t read_u32(JsonView value);
std::uint64_t read_u64(JsonView value);
std::int64_t read_i64(JsonView value);

// The nearest float to a double, ties to even, overflow to infinity.
float nearest_f32(double value);

// An array read element by element; the first failure ends the read.
template <class Read>
auto read_list(JsonView value, Read&& read) -> std::vector<std::decay_t<decltype(read(value))>> {
  if (value.kind() != JsonKind::Array) fail_invalid_type(value, "a sequence");
  std::vector<std::decay_t<decltype(read(value))>> out;
  const std::size_t size = value.array_size();
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) out.push_back(read(value.element(i)));
  return out;
}

// None for null; otherwise the value read by `read`.
template <class Read>
auto read_optional(JsonView value, Read&& read) -> std::optional<std::decay_t<decltype(read(value))>> {
  if (value.kind() == JsonKind::Null) return std::nullopt;
  return read(value);
}

std::optional<std::string> read_optional_string(JsonView value);
std::optional<float> read_optional_f32(JsonView value);
std::optional<bool> read_optional_bool(JsonView value);
std::optional<std::uint32_t> read_optional_u32(JsonView value);

std::vector<std::string> read_string_list(JsonView value);
// A list of rows, each a list of cell texts.
std::vector<std::vector<std::string>> read_string_rows(JsonView value);
std::vector<float> read_f32_list(JsonView value);
std::vector<std::uint32_t> read_u32_list(JsonView value);

}  // namespace rz::payload
