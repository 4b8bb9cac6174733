/*
 * Converts single JSON values, and lists of them, to plain C++ types. Integer readers share one
 * range-checked template, floats go through nearest_f32 when the value is a double, and the
 * optional and list readers wrap the single-value readers. A failure leaves as a ReadError, so no
 * partial result is returned.
 */
#include "payload/read/values.h"

#include <cmath>
#include <limits>

namespace rz::payload {
namespace {

// Ranges are compared in 64 bits before the cast, so 256 read as a u8 fails instead of wrapping to
// 0. A value of Float kind is refused even when it is whole.
template <class Int>
Int read_integer(JsonView value, std::string_view expected) {
  switch (value.kind()) {
    case JsonKind::Unsigned: {
      const std::uint64_t v = value.as_unsigned();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
        fail_invalid_value(value, expected);
      return static_cast<Int>(v);
    }
    case JsonKind::Signed: {
      const std::int64_t v = value.as_signed();
      // For unsigned targets the minimum is 0, so -1 fails here.
      if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min())) fail_invalid_value(value, expected);
      // Without the sign test, -1 cast to unsigned would look like a huge number and be refused
      // for an i64.
      if (v > 0 &&
          static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
        fail_invalid_value(value, expected);
      }
      return static_cast<Int>(v);
    }
    default: fail_invalid_type(value, expected);
  }
}

}  // namespace

std::string read_string(JsonView value) {
  if (value.kind() != JsonKind::String) fail_invalid_type(value, "a string");
  return std::string(value.as_string());
}

bool read_bool(JsonView value) {
  if (value.kind() != JsonKind::Boolean) fail_invalid_type(value, "a boolean");
  return value.as_boolean();
}

// C++ leaves the conversion of a finite double beyond the float range undefined, so that case is
// settled by hand; infinities and NaN can take the plain cast.
float nearest_f32(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and the next power of two: from here on
  // rounding goes to infinity (the largest float's last bit is odd).
  constexpr double kOverflow = kMax + 0x1p103;
  const double magnitude = std::fabs(value);
  if (magnitude > kMax && std::isfinite(value)) {
    // 3.4028235e38 lies just above the largest float and comes back as that float, while 1e39
    // becomes infinity.
    const float big =
        magnitude >= kOverflow ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    return value < 0 ? -big : big;
  }
  return static_cast<float>(value);
}

float read_f32(JsonView value) {
  switch (value.kind()) {
    // Integers convert straight to float, which rounds once; a detour through double could round
    // twice.
    case JsonKind::Unsigned: return static_cast<float>(value.as_unsigned());
    case JsonKind::Signed: return static_cast<float>(value.as_signed());
    case JsonKind::Float: return nearest_f32(value.as_float());
    default: fail_invalid_type(value, "f32");
  }
}

std::uint8_t read_u8(JsonView value) {
  return read_integer<std::uint8_t>(value, "u8");
}
std::uint32_t read_u32(JsonView value) {
  return read_integer<std::uint32_t>(value, "u32");
}
std::uint64_t read_u64(JsonView value) {
  return read_integer<std::uint64_t>(value, "u64");
}
std::int64_t read_i64(JsonView value) {
  return read_integer<std::int64_t>(value, "i64");
}

std::optional<std::string> read_optional_string(JsonView value) {
  return read_optional(value, read_string);
}
std::optional<float> read_optional_f32(JsonView value) {
  return read_optional(value, read_f32);
}
std::optional<bool> read_optional_bool(JsonView value) {
  return read_optional(value, read_bool);
}
std::optional<std::uint32_t> read_optional_u32(JsonView value) {
  return read_optional(value, read_u32);
}

std::vector<std::string> read_string_list(JsonView value) {
  return read_list(value, read_string);
}

std::vector<std::vector<std::string>> read_string_rows(JsonView value) {
  return read_list(value, read_string_list);
}

std::vector<float> read_f32_list(JsonView value) {
  return read_list(value, read_f32);
}

std::vector<std::uint32_t> read_u32_list(JsonView value) {
  // An array held as bytes needs no check per element, since every byte fits a u32. The kind is
  // tested first; a null pointer leads to the general path, which also words the errors.
  if (const Bytes* bytes = value.kind() == JsonKind::Array ? value.compact_bytes() : nullptr) {
    return {bytes->begin(), bytes->end()};
  }
  return read_list(value, read_u32);
}

}  // namespace rz::payload
