/*
 * Each writer replaces a non-finite value by zero, converts into a stack buffer and appends only
 * the characters written, since std::to_chars adds no terminating zero.
 */
#include "pdf_engine/core/numbers.h"

#include <charconv>
#include <cmath>

namespace rz::engine {

void append_fixed(std::string& out, double value, int digits) {
  if (!std::isfinite(value)) value = 0.0;
  // The largest double has 309 digits before the point, so with sign and point there is room for
  // 89 decimals.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  out.append(buffer, result.ptr);
}

std::string format_fixed(double value, int digits) {
  std::string out;
  append_fixed(out, value, digits);
  return out;
}

void append_shortest(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0.0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string format_shortest(double value) {
  std::string out;
  append_shortest(out, value);
  return out;
}

// Widening to double first would lengthen the text: 0.1f gives 0.1 here, but 0.10000000149011612
// as a double.
void append_shortest_f32(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace rz::engine
