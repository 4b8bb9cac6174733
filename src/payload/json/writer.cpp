#include "payload/json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace rz::payload {
namespace {

// Each byte value as its decimal text followed by a comma, padded to 4 chars;
// the length sits in a second table.
struct ByteTable {
  std::array<std::array<char, 4>, 256> text{};
  std::array<std::uint8_t, 256> size{};
  constexpr ByteTable() {
    for (int v = 0; v < 256; ++v) {
      int n = 0;
      if (v >= 100) text[v][n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) text[v][n++] = static_cast<char>('0' + v / 10 % 10);
      text[v][n++] = static_cast<char>('0' + v % 10);
      text[v][n++] = ',';
      size[v] = static_cast<std::uint8_t>(n);
    }
  }
};
constexpr ByteTable kBytes;

constexpr char kHex[] = "0123456789abcdef";

// The UTF-8 sequence that starts at `s`: how many bytes its lead byte asks
// for, and how many of them (lead included) are well formed. A complete valid
// sequence has good == expected; otherwise the `good` bytes (at least one) are
// the maximal invalid subpart that one replacement character stands for.
struct Utf8Scan {
  std::size_t expected;
  std::size_t good;
};

Utf8Scan scan_utf8(const unsigned char* s, std::size_t left) {
  const unsigned char c = s[0];
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) {
    return {1, 1};
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, 0};
  }
  std::size_t i = 1;
  while (i < n && i < left) {
    const unsigned char low = i == 1 ? lo : 0x80;
    const unsigned char high = i == 1 ? hi : 0xBF;
    if (s[i] < low || s[i] > high) break;
    ++i;
  }
  return {n, i};
}

// Plain decimals where a reader expects them: for magnitudes from 1e-7 to
// below 1e21 (where a script writes numbers that way too), an exponent only
// beyond. Either way the shortest digits that read back as the same value.
template <typename Float>
void append_float_digits(std::string& out, Float value) {
  char buffer[400];
  const double magnitude = std::fabs(static_cast<double>(value));
  const bool plain = magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
  const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  // Keep a float recognisable as one: 612 -> 612.0 (an exponent form stays).
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (text.find_first_of(".en") == std::string_view::npos) out.append(".0");
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t run = 0;  // start of the pending stretch copied unchanged
  while (i < size) {
    const unsigned char c = s[i];
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    Utf8Scan scan{1, 0};
    if (c >= 0x80) {
      scan = scan_utf8(s + i, size - i);
      if (scan.good == scan.expected) {
        i += scan.expected;
        continue;
      }
    }
    out.append(text.data() + run, i - run);
    if (c >= 0x80) {
      out.append("\xEF\xBF\xBD");
      i += scan.good > 0 ? scan.good : 1;
    } else {
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default: {
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out.append(escape, sizeof escape);
        }
      }
      ++i;
    }
    run = i;
  }
  out.append(text.data() + run, size - run);
  out.push_back('"');
}

void append_json_f32(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_float_text(out, value);
}

void append_json_f64(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_float_text(out, value);
}

void append_float_text(std::string& out, double value) { append_float_digits(out, value); }
void append_float_text(std::string& out, float value) { append_float_digits(out, value); }

void append_json_bytes(std::string& out, std::span<const std::uint8_t> data) {
  if (data.empty()) {
    out.append("[]");
    return;
  }
  const std::size_t start = out.size();
  // Every entry is at most 4 chars ("255,"); write 4 at a time, advance by its size.
  out.resize(start + 1 + data.size() * 4 + 1);
  char* p = out.data() + start;
  *p++ = '[';
  for (const std::uint8_t b : data) {
    std::memcpy(p, kBytes.text[b].data(), 4);
    p += kBytes.size[b];
  }
  p[-1] = ']';  // the last comma becomes the closing bracket
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    if (has_items_.back()) out_->push_back(',');
    has_items_.back() = true;
  }
}

void JsonWriter::null() {
  before_value();
  out_->append("null");
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_->append(value ? "true" : "false");
}

void JsonWriter::u64(std::uint64_t value) {
  before_value();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_->append(buffer, result.ptr);
}

void JsonWriter::i64(std::int64_t value) {
  before_value();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_->append(buffer, result.ptr);
}

void JsonWriter::f32(float value) {
  before_value();
  append_json_f32(*out_, value);
}

void JsonWriter::f64(double value) {
  before_value();
  append_json_f64(*out_, value);
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(*out_, text);
}

void JsonWriter::bytes(std::span<const std::uint8_t> data) {
  before_value();
  append_json_bytes(*out_, data);
}

void JsonWriter::begin_array() {
  before_value();
  out_->push_back('[');
  has_items_.push_back(false);
}

void JsonWriter::end_array() {
  has_items_.pop_back();
  out_->push_back(']');
}

void JsonWriter::begin_object() {
  before_value();
  out_->push_back('{');
  has_items_.push_back(false);
}

void JsonWriter::end_object() {
  has_items_.pop_back();
  out_->push_back('}');
}

void JsonWriter::key(std::string_view name) {
  if (has_items_.back()) out_->push_back(',');
  has_items_.back() = true;
  append_json_string(*out_, name);
  out_->push_back(':');
  after_key_ = true;
}

}  // namespace rz::payload
