#pragma once
// The two forms every record is read from: an object whose keys name the
// fields (visited in ascending key order, unknown keys skipped unread), or an
// array holding one element per field in declaration order. A record reader
// describes its fields once in a RecordShape and stores each field from a
// callback; what is not given stays at its default (none for optionals).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "payload/read/read_error.h"

namespace rz::payload {

struct FieldKey {
  std::string_view key;
  bool required;
};

struct RecordShape {
  // The expected text when the value is neither object nor array,
  // e.g. "struct AnnotationItem".
  std::string_view name;
  std::span<const FieldKey> fields;  // declaration order, at most 64
  // An over-long array reads "expected N elements in sequence" instead of
  // "expected fewer elements in array" (fields of tagged blocks and runs).
  bool counts_overlong_in_sequence = false;

  // "struct X with N elements" ("element" for one field).
  std::string short_array_text() const;
  int index_of(std::string_view key) const;
};

namespace detail {
[[noreturn]] void fail_overlong(const RecordShape& shape, std::size_t length);
void check_required(const RecordShape& shape, std::uint64_t seen);
}  // namespace detail

// Object form only; `read_field(index, value)` stores one field.
template <class Sink>
void read_record_object(JsonView object, const RecordShape& shape, Sink&& read_field) {
  std::uint64_t seen = 0;
  for (const JsonMember& member : object.members()) {
    const int index = shape.index_of(member.key);
    if (index < 0) continue;
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen & bit) fail_duplicate_field(member.key);
    read_field(static_cast<std::size_t>(index), JsonView(member.value));
    seen |= bit;
  }
  detail::check_required(shape, seen);
}

// Array form, the fields starting at element `first` (a tagged block keeps its
// tag in element 0). A wrong element is reported before a missing one, and a
// surplus only once every field was read.
template <class Sink>
void read_record_elements(JsonView array, std::size_t first, const RecordShape& shape, Sink&& read_field) {
  const std::size_t length = array.array_size() - first;
  const std::size_t fields = shape.fields.size();
  for (std::size_t i = 0; i < fields; ++i) {
    if (length == i) fail_invalid_length(i, shape.short_array_text());
    read_field(i, array.element(first + i));
  }
  if (length > fields) detail::fail_overlong(shape, length);
}

template <class Sink>
void read_record(JsonView value, const RecordShape& shape, Sink&& read_field) {
  switch (value.kind()) {
    case JsonKind::Object: read_record_object(value, shape, read_field); break;
    case JsonKind::Array: read_record_elements(value, 0, shape, read_field); break;
    default: fail_invalid_type(value, shape.name);
  }
}

// A two-element array (first, second); an object or anything else is refused
// with "a tuple of size 2".
template <class First, class Second>
auto read_pair(JsonView value, First&& read_first, Second&& read_second) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (value.kind() != JsonKind::Array) fail_invalid_type(value, kExpected);
  const std::size_t length = value.array_size();
  if (length == 0) fail_invalid_length(0, kExpected);
  auto first = read_first(value.element(0));
  if (length == 1) fail_invalid_length(1, kExpected);
  auto second = read_second(value.element(1));
  if (length > 2) fail_invalid_length(length, "fewer elements in array");
  return std::make_pair(std::move(first), std::move(second));
}

}  // namespace rz::payload
