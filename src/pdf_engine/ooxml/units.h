#pragma once
// Sizes sent by the page turned into the whole numbers Office parts hold
// (twips, half-points, EMU). A value arrives as a 32-bit float that may be
// infinite (JSON 1e39) or negative: every value is bounded, and made finite,
// before it becomes an integer, so no part ever holds "inf", "nan" or a size
// the schema forbids.

#include <cmath>
#include <cstdint>

namespace rz::engine::ooxml {

inline constexpr double kEmuPerPoint = 12700;
inline constexpr double kTwipsPerPoint = 20;
// The largest page a PDF can describe, in points.
inline constexpr float kLargestPagePoints = 14400;

// `value` within [low, high]; NaN gives `low`.
inline float bounded(float value, float low, float high) {
  if (!(value >= low)) return low;  // NaN too
  return value > high ? high : value;
}

// Rounded half away from zero; the value must be finite.
inline std::int64_t round_half_away(double value) {
  return static_cast<std::int64_t>(std::round(value));
}
inline std::int64_t round_half_away_f(float value) {
  return static_cast<std::int64_t>(std::round(value));
}

}  // namespace rz::engine::ooxml
