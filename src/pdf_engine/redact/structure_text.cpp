/*
 * Deletes descriptive texts from structure elements found through the structure tree's ParentTree.
 * The page's StructParents key leads to an array indexed by marked-content identifier, while a key
 * in struct_parents leads straight to one element. Both lookups go through number_tree_value, and
 * a document without a ParentTree is left as it is.
 */
#include "pdf_engine/redact/structure_text.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// The value under `key` in a number tree; null when there is none.
PdfObject number_tree_value(const PdfObject& node, std::int64_t key, int depth) {
  // The depth limit ends the descent when Kids loop back on themselves.
  if (!node.is_dictionary() || depth > 32) return PdfObject();
  const PdfObject nums = node.get("Nums");
  // Keys and values alternate: in [0 a 3 b], key 3 matches at i = 2 and gives b.
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    if (nums.at(i).is_integer() && nums.at(i).integer_value() == key) return nums.at(i + 1);
  }
  for (const auto& kid : node.get("Kids").items()) {
    // Limits only rule a kid out; one without a usable integer pair is searched anyway.
    const PdfObject limits = kid.get("Limits");
    if (limits.size() == 2 && limits.at(0).is_integer() && limits.at(1).is_integer() &&
        (key < limits.at(0).integer_value() || key > limits.at(1).integer_value())) {
      continue;
    }
    PdfObject found = number_tree_value(kid, key, depth + 1);
    if (!found.is_null()) return found;
  }
  return PdfObject();
}

void strip(PdfObject element) {
  if (!element.is_dictionary()) return;
  for (const char* key : {"Alt", "ActualText", "E"}) element.remove(key);
}

}  // namespace

void strip_structure_text(rz::pdf::PdfDocument& document, const PdfObject& page,
                          const std::set<std::int64_t>& mcids, const std::set<std::int64_t>& struct_parents) {
  if (mcids.empty() && struct_parents.empty()) return;
  const PdfObject tree = document.catalog().get("StructTreeRoot").get("ParentTree");
  if (!tree.is_dictionary()) return;
  const PdfObject key = page.get("StructParents");
  if (key.is_integer() && !mcids.empty()) {
    const PdfObject elements = number_tree_value(tree, key.integer_value(), 0);
    for (const std::int64_t mcid : mcids) {
      if (mcid >= 0) strip(elements.at(static_cast<std::size_t>(mcid)));
    }
  }
  for (const std::int64_t parent : struct_parents) strip(number_tree_value(tree, parent, 0));
}

}  // namespace rz::engine
