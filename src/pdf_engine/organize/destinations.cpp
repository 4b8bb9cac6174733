/*
 * Resolves destinations to pages. A NamedDestinations index is built once from the catalog, and
 * destination_page_in follows names, actions and dictionaries through it until it reaches an
 * explicit array. The two functions at the end use both: one lists the names that lead to a page,
 * the other rewrites links so that they no longer need the names.
 */
#include "pdf_engine/organize/destinations.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

// Calls `visit(key bytes, value)` for every entry of a name tree.
template <class Visit>
void walk_name_tree(const PdfObject& node, int depth, ObjectIds& seen, Visit&& visit) {
  if (depth > kMaxStructureDepth || !node.is_dictionary()) return;
  // A node already visited is skipped, so shared or looping Kids are walked once.
  if (node.is_indirect() && !seen.insert(node.id()).second) return;
  const PdfObject names = node.get("Names");
  // Keys and values alternate; an unpaired last key is ignored, so five items give the pairs (0,
  // 1) and (2, 3).
  for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
    if (names.at(i).is_string()) visit(names.at(i).string_bytes(), names.at(i + 1));
  }
  const PdfObject kids = node.get("Kids");
  for (std::size_t i = 0; i < kids.size(); ++i) walk_name_tree(kids.at(i), depth + 1, seen, visit);
}

}  // namespace

NamedDestinations::NamedDestinations(const PdfDocument& document) {
  const PdfObject catalog = document.catalog();
  const PdfObject dests = catalog.get("Dests");
  if (dests.is_dictionary()) {
    // emplace keeps the first value for a key, so the Dests dictionary, read first, wins over the
    // name tree below.
    for (const auto& key : dests.keys()) by_name_.emplace(key, dests.get(key));
  }
  ObjectIds seen;
  walk_name_tree(catalog.get("Names").get("Dests"), 0, seen,
                 [&](const std::string& key, const PdfObject& value) { by_name_.emplace(key, value); });
}

PdfObject NamedDestinations::find(const PdfObject& name) const {
  const std::string key = name.is_name() ? name.name_value() : name.string_bytes();
  const auto found = by_name_.find(key);
  return found == by_name_.end() ? PdfObject() : found->second;
}

PdfObject destination_page_in(const NamedDestinations& names, const PdfObject& target, int depth) {
  // Names can refer to each other in a circle; the bound ends that. A usual chain is short: name,
  // dictionary, array take depths 0, 1 and 2.
  if (depth > 8) return {};
  if (target.is_array()) {
    const PdfObject page = target.at(0);
    // The first element must be a reference to a dictionary; a bare page number yields null.
    return page.is_indirect() && page.is_dictionary() ? page : PdfObject();
  }
  if (target.is_name() || target.is_string())
    return destination_page_in(names, names.find(target), depth + 1);
  if (target.is_dictionary()) {
    // A GoTo action, or the dictionary form of a named destination.
    if (target.has("S") && !target.get("S").is_name("GoTo")) return {};
    // A dictionary without S gets here as well, as the dictionary form of a named destination.
    return destination_page_in(names, target.get("D"), depth + 1);
  }
  return {};
}

PdfObject link_target(const PdfObject& item) {
  const PdfObject dest = item.get("Dest");
  return dest.is_null() ? item.get("A") : dest;
}

std::vector<std::pair<std::string, PdfObject>> explicit_named_destinations(const PdfDocument& document) {
  std::vector<std::pair<std::string, PdfObject>> out;
  const NamedDestinations names(document);
  for (const auto& [name, value] : names.entries()) {
    const PdfObject target = value.is_dictionary() ? value.get("D") : value;
    // Only one dictionary level is unwrapped, so a name that stands for another name is left out.
    if (!target.is_array() || destination_page_in(names, target, 0).is_null()) continue;
    out.emplace_back(name, target);
  }
  return out;
}

void make_link_destinations_explicit(PdfDocument& document, const std::vector<PdfObject>& pages) {
  const NamedDestinations names(document);
  for (auto page : pages) {
    const PdfObject annots = page.get("Annots");
    if (!annots.is_array()) continue;
    PdfObject remaining = PdfObject::array();
    bool changed = false;
    for (const auto& annot : annots.items()) {
      if (annot.is_dictionary() && annot.get("Subtype").is_name("Link")) {
        PdfObject link = annot;
        const PdfObject dest = link.get("Dest");
        const PdfObject action = link.get("A");
        const bool by_name = dest.is_name() || dest.is_string();
        const bool action_by_name =
            action.get("S").is_name("GoTo") && (action.get("D").is_name() || action.get("D").is_string());
        if (by_name || action_by_name) {
          // Set before the lookups: a link dropped by the continues below must also cause Annots
          // to be written back.
          changed = true;
          const PdfObject page_target = destination_page_in(names, by_name ? dest : action, 0);
          // Skipping the push_back is what drops the link.
          if (page_target.is_null()) continue;
          // The explicit form of the name: the array it stands for.
          PdfObject explicit_dest = names.find(by_name ? dest : action.get("D"));
          if (explicit_dest.is_dictionary()) explicit_dest = explicit_dest.get("D");
          if (!explicit_dest.is_array()) continue;
          link.remove("A");
          // Each link gets its own copy, so links using the same name do not share one array. The
          // action goes, as Dest now holds the target.
          link.set("Dest", explicit_dest.copy());
        }
      }
      remaining.push_back(annot);
    }
    // Pages without named links keep their Annots object as it is.
    if (changed) page.set("Annots", remaining);
  }
}

}  // namespace rz::engine
