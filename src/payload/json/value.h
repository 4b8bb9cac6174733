#pragma once
// The parsed form of a request's arguments. Numbers keep the kind they were
// written in (non-negative integer, negative integer, floating value), objects
// hold each key once with the keys in ascending byte order, and an array whose
// elements are all integers 0..255 is held as a byte vector, so a page-sized
// PDF crosses without one node per byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "payload/bytes.h"

namespace rz::payload {

// Requests never nest deeper than this: it keeps building and destroying a
// tree from recursing without bound.
inline constexpr std::size_t kMaxJsonDepth = 512;

enum class JsonKind : std::uint8_t { Null, Boolean, Unsigned, Signed, Float, String, Array, Object };

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;  // sorted by key, keys unique

// An array of integers 0..255, stored compactly.
struct JsonBytes {
  Bytes data;
};

class JsonValue {
 public:
  JsonValue() = default;
  static JsonValue boolean(bool b);
  static JsonValue unsigned_integer(std::uint64_t v);
  // A number written with a minus sign and no fraction or exponent.
  static JsonValue signed_integer(std::int64_t v);
  static JsonValue floating(double v);
  static JsonValue string(std::string s);
  static JsonValue array(JsonArray items);
  static JsonValue byte_array(Bytes bytes);
  // Sorts the members by key; a repeated key keeps its last value.
  static JsonValue object(JsonObject members);

  JsonKind kind() const;

  bool as_boolean() const { return std::get<bool>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(data_); }
  double as_float() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }

  // Arrays: either compact bytes or general items.
  bool is_byte_array() const { return std::holds_alternative<JsonBytes>(data_); }
  const Bytes& byte_items() const { return std::get<JsonBytes>(data_).data; }
  Bytes& byte_items() { return std::get<JsonBytes>(data_).data; }
  const JsonArray& items() const { return std::get<JsonArray>(data_); }
  JsonArray& items() { return std::get<JsonArray>(data_); }
  std::size_t array_size() const;

  const JsonObject& members() const { return std::get<JsonObject>(data_); }
  JsonObject& members() { return std::get<JsonObject>(data_); }
  // The member value under `key`, or nullptr (also when this is no object).
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);

 private:
  using Data = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray,
                            JsonBytes, JsonObject>;
  explicit JsonValue(Data data);
  Data data_;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Defined once JsonMember is complete: building or destroying the variant
// needs every type it can hold.
inline JsonValue::JsonValue(Data data) : data_(std::move(data)) {}
inline JsonValue JsonValue::boolean(bool b) { return JsonValue(Data(b)); }
inline JsonValue JsonValue::unsigned_integer(std::uint64_t v) { return JsonValue(Data(v)); }
inline JsonValue JsonValue::signed_integer(std::int64_t v) { return JsonValue(Data(v)); }
inline JsonValue JsonValue::floating(double v) { return JsonValue(Data(v)); }
inline JsonValue JsonValue::string(std::string s) { return JsonValue(Data(std::move(s))); }

// A borrowed look at one value: a node of the tree, or one element of a
// compact byte array (which has no node of its own). Cheap to copy.
class JsonView {
 public:
  JsonView(const JsonValue& value) : node_(&value) {}  // NOLINT: implicit on purpose
  static JsonView byte(std::uint8_t b) {
    JsonView v;
    v.byte_ = b;
    return v;
  }

  JsonKind kind() const { return node_ ? node_->kind() : JsonKind::Unsigned; }
  bool as_boolean() const { return node_->as_boolean(); }
  std::uint64_t as_unsigned() const { return node_ ? node_->as_unsigned() : byte_; }
  std::int64_t as_signed() const { return node_->as_signed(); }
  double as_float() const { return node_->as_float(); }
  std::string_view as_string() const { return node_->as_string(); }

  std::size_t array_size() const { return node_->array_size(); }
  JsonView element(std::size_t index) const;
  // The whole array as bytes when it is held compactly, else nullptr.
  const Bytes* compact_bytes() const { return node_->is_byte_array() ? &node_->byte_items() : nullptr; }

  const JsonObject& members() const { return node_->members(); }
  const JsonValue& node() const { return *node_; }

 private:
  JsonView() = default;
  const JsonValue* node_ = nullptr;
  std::uint8_t byte_ = 0;
};

}  // namespace rz::payload
