#pragma once
// Locale-free number text for PDFs, JSON and XML. GTK sets the process locale,
// so printf-style formatting could write decimal commas; std::to_chars never does.
// Nothing written here is ever inf or nan.

#include <string>
#include <string_view>

namespace rz::engine {

// Fixed-point with exactly `digits` decimals, rounded to nearest (ties to even on
// the exact binary value), no exponent; a negative value, negative zero included,
// keeps its minus sign. A non-finite value is written as zero.
void append_fixed(std::string& out, double value, int digits);
std::string format_fixed(double value, int digits);

// Shortest text that reads back as the same double; integers without a point.
// A non-finite value is written as 0.
void append_shortest(std::string& out, double value);
std::string format_shortest(double value);

// Shortest text for a 32-bit float (what a JSON writer needs for f32 fields).
void append_shortest_f32(std::string& out, float value);

}  // namespace rz::engine
