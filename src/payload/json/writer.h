#pragma once
// Writes compact JSON text (no white space) into one growing string.
// Strings are written as valid UTF-8 whatever they hold: text extracted from
// PDFs is often malformed, so each invalid sequence becomes U+FFFD. Numbers
// never come out as inf or nan: a non-finite float is written as null.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz::payload {

class JsonWriter {
 public:
  JsonWriter() = default;
  explicit JsonWriter(std::string& out) : out_(&out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void null();
  void boolean(bool value);
  void u64(std::uint64_t value);
  void i64(std::int64_t value);
  // Shortest text that reads back as the same float; whole values end in ".0".
  void f32(float value);
  void f64(double value);
  void string(std::string_view text);
  // An array of byte values: [37,80,68,70].
  void bytes(std::span<const std::uint8_t> data);

  void begin_array();
  void end_array();
  void begin_object();
  void end_object();
  // The key of the next value inside an object.
  void key(std::string_view name);

  std::string& text() { return *out_; }
  std::string take() { return std::move(*out_); }

 private:
  void before_value();

  std::string own_;
  std::string* out_ = &own_;
  std::vector<bool> has_items_;  // one entry per open container
  bool after_key_ = false;
};

// A JSON string literal of `text` (quotes included), invalid UTF-8 replaced.
void append_json_string(std::string& out, std::string_view text);
// Shortest text of a float with a decimal point or exponent; "null" when not finite.
void append_json_f32(std::string& out, float value);
void append_json_f64(std::string& out, double value);
// The shortest text that reads back as the same value, always marked as a
// float ("612.0"): plain decimals ("100000.0", "0.0001") for magnitudes from
// 1e-7 to below 1e21, an exponent beyond. Not for inf or nan.
void append_float_text(std::string& out, double value);
void append_float_text(std::string& out, float value);
// "[b0,b1,...]" through a lookup table.
void append_json_bytes(std::string& out, std::span<const std::uint8_t> data);

}  // namespace rz::payload
