/*
 * Finds the marked-content sequences that enclose removed text and takes away what would still
 * spell it out. MarkedContent keeps a stack of indexes into the output operators, so hide_text can
 * go back and change opening operators already written: a named property list becomes an inline
 * copy and its name is noted. After the walk, property_names over the rewritten operators tells
 * drop_unused_properties which of the noted names can leave the resources.
 */
#include "pdf_engine/redact/marked_content.h"

namespace rz::engine::erase {

using rz::pdf::ContentOperation;
using rz::pdf::PdfObject;

std::set<std::string> property_names(const std::vector<ContentOperation>& ops) {
  std::set<std::string> names;
  for (const auto& op : ops) {
    // Operand 0 is the tag. A list written inline is a dictionary, not a name, and needs no
    // resource entry.
    if ((op.op == "BDC" || op.op == "DP") && op.operands.size() >= 2 && op.operands[1].is_name()) {
      names.insert(op.operands[1].name_value());
    }
  }
  return names;
}

void drop_unused_properties(PdfObject properties, const std::set<std::string>& inlined,
                            const std::set<std::string>& used) {
  for (const auto& name : inlined) {
    if (!used.count(name)) properties.remove(name);
  }
}

// A property list without its replacement texts, when it can stand inline
// in content (no references in it).
std::optional<PdfObject> without_replacement_texts(const PdfObject& properties) {
  if (!properties.is_dictionary()) return std::nullopt;
  bool has_text = false;
  for (const char* key : {"ActualText", "Alt", "E"}) has_text = has_text || properties.has(key);
  if (!has_text) return std::nullopt;
  PdfObject copy = properties.copy();
  for (const char* key : {"ActualText", "Alt", "E"}) copy.remove(key);
  for (const auto& key : copy.keys()) {
    if (copy.get(key).is_indirect()) return std::nullopt;
  }
  return copy;
}

void MarkedContent::touch() {
  if (!mcids_) return;
  for (const std::size_t index : marked_) {
    // open() records the index its operator will get, so that operator may not have been appended
    // yet.
    if (index >= out_.ops.size()) continue;
    const auto& operands = out_.ops[index].operands;
    if (operands.size() < 2) continue;
    PdfObject properties = operands[1];
    if (properties.is_name()) properties = resources_.get("Properties").get(properties.name_value());
    const PdfObject mcid = properties.get("MCID");
    if (mcid.is_integer()) mcids_->insert(mcid.integer_value());
  }
}

void MarkedContent::hide_text() {
  touch();
  // Replacement texts of the marked content around a removed string
  // would give the removed words away.
  for (const std::size_t index : marked_) {
    if (index >= out_.ops.size()) continue;
    auto& operands = out_.ops[index].operands;
    if (operands.size() < 2) continue;
    if (operands[1].is_name()) {
      const std::string name = operands[1].name_value();
      // Once inlined, the operand is a dictionary without these keys, so a later call for the same
      // sequence leaves it alone.
      if (auto inline_list = without_replacement_texts(resources_.get("Properties").get(name))) {
        operands[1] = *inline_list;
        out_.inlined_properties.insert(name);
      }
    } else if (auto list = without_replacement_texts(operands[1])) {
      operands[1] = *list;
    }
  }
  // Set even when no list was rewritten, because erase_in_page writes content back only when this
  // flag is set.
  out_.changed = true;
}

}  // namespace rz::engine::erase
