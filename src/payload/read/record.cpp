/*
 * Holds the parts of record reading that do not depend on the type of the field callback: key
 * lookup, the wording of length errors and the check for required fields.
 */
#include "payload/read/record.h"

namespace rz::payload {

std::string RecordShape::short_array_text() const {
  return std::string(name) + " with " + std::to_string(fields.size()) +
         (fields.size() == 1 ? " element" : " elements");
}

// Gives the declaration position, which is also the field's bit in `seen`; -1 lets the caller skip
// an unknown key.
int RecordShape::index_of(std::string_view key) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

namespace detail {

void fail_overlong(const RecordShape& shape, std::size_t length) {
  if (shape.counts_overlong_in_sequence) {
    fail_invalid_length(length, std::to_string(shape.fields.size()) + " elements in sequence");
  }
  fail_invalid_length(length, "fewer elements in array");
}

// Names the first gap in declaration order: with three required fields and `seen` 0b101, field 1
// is reported.
void check_required(const RecordShape& shape, std::uint64_t seen) {
  for (std::size_t i = 0; i < shape.fields.size(); ++i) {
    if (shape.fields[i].required && !(seen & (std::uint64_t{1} << i)))
      fail_missing_field(shape.fields[i].key);
  }
}

}  // namespace detail
}  // namespace rz::payload
