// Request text as the window sends it: the quick first pass and the
// event-based parser must build the same tree, and the quick pass must never
// accept a text the event parser refuses.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "payload/json/fast_parse.h"
#include "payload/json/parse.h"

using rz::payload::JsonKind;
using rz::payload::JsonValue;

namespace {

bool same_tree(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonKind::Null: return true;
    case JsonKind::Boolean: return a.as_boolean() == b.as_boolean();
    case JsonKind::Unsigned: return a.as_unsigned() == b.as_unsigned();
    case JsonKind::Signed: return a.as_signed() == b.as_signed();
    // Bit for bit: both parsers must round the same way.
    case JsonKind::Float: return a.as_float() == b.as_float() || (a.as_float() != a.as_float() && b.as_float() != b.as_float());
    case JsonKind::String: return a.as_string() == b.as_string();
    case JsonKind::Array:
      if (a.is_byte_array() != b.is_byte_array()) return false;
      if (a.is_byte_array()) return a.byte_items() == b.byte_items();
      if (a.items().size() != b.items().size()) return false;
      for (std::size_t i = 0; i < a.items().size(); ++i) {
        if (!same_tree(a.items()[i], b.items()[i])) return false;
      }
      return true;
    case JsonKind::Object:
      if (a.members().size() != b.members().size()) return false;
      for (std::size_t i = 0; i < a.members().size(); ++i) {
        if (a.members()[i].key != b.members()[i].key || !same_tree(a.members()[i].value, b.members()[i].value))
          return false;
      }
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<JsonValue> quick = rz::payload::parse_json_fast(text);
  std::optional<JsonValue> events;
  try {
    events = rz::payload::parse_json_events(text);
  } catch (const rz::payload::JsonSyntaxError&) {
  }
  if (quick && !events) std::abort();  // accepted what the full parser refuses
  if (quick && !same_tree(*quick, *events)) std::abort();
  // What the dispatcher calls: the two together.
  try {
    (void)rz::payload::parse_json(text);
  } catch (const rz::payload::JsonSyntaxError&) {
  }
  return 0;
}
