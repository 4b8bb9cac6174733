/*
 * Holds the parts of the tree that depend on its storage rules: object members sorted with unique
 * keys, and arrays kept either as bytes or as nodes. The object factory sets up the order that
 * find later searches by, while array_size and element hide which array form is in use.
 */
#include "payload/json/value.h"

#include <algorithm>

namespace rz::payload {

JsonValue JsonValue::array(JsonArray items) {
  return JsonValue(Data(std::move(items)));
}

JsonValue JsonValue::byte_array(Bytes bytes) {
  return JsonValue(Data(JsonBytes{std::move(bytes)}));
}

JsonValue JsonValue::object(JsonObject members) {
  // Stable, so that among equal keys the one written last stays last.
  std::stable_sort(members.begin(), members.end(),
                   [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
  JsonObject unique;
  unique.reserve(members.size());
  for (auto& member : members) {
    // Equal keys are neighbours after the sort: a=1, b=2, a=3 is visited as a=1, a=3, b=2, so a
    // ends up with 3.
    if (!unique.empty() && unique.back().key == member.key) {
      unique.back().value = std::move(member.value);
    } else {
      unique.push_back(std::move(member));
    }
  }
  return JsonValue(Data(std::move(unique)));
}

JsonKind JsonValue::kind() const {
  // The numbers are positions in the Data variant, so reordering its alternatives means changing
  // these cases as well.
  switch (data_.index()) {
    case 0: return JsonKind::Null;
    case 1: return JsonKind::Boolean;
    case 2: return JsonKind::Unsigned;
    case 3: return JsonKind::Signed;
    case 4: return JsonKind::Float;
    case 5: return JsonKind::String;
    case 6:
    case 7: return JsonKind::Array;
    default: return JsonKind::Object;
  }
}

std::size_t JsonValue::array_size() const {
  return is_byte_array() ? byte_items().size() : items().size();
}

const JsonValue* JsonValue::find(std::string_view key) const {
  const auto* object = std::get_if<JsonObject>(&data_);
  if (!object) return nullptr;
  // Binary search, valid only while the keys stay sorted; code that edits members() directly must
  // keep that order.
  const auto it = std::lower_bound(object->begin(), object->end(), key,
                                   [](const JsonMember& m, std::string_view k) { return m.key < k; });
  return it != object->end() && it->key == key ? &it->value : nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).find(key));
}

JsonView JsonView::element(std::size_t index) const {
  // A byte has no node to point at, so the view carries its value. The index is not checked in
  // either form.
  if (node_->is_byte_array()) return JsonView::byte(node_->byte_items()[index]);
  return JsonView(node_->items()[index]);
}

}  // namespace rz::payload
