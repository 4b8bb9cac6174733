/*
 * Builds a one-level outline for a document, and carries another document's outline over so that
 * it can hang below one of those items. import_outline rewrites destinations by name in the
 * input's own items, then copies the outline across. The result travels as an entry's children to
 * set_flat_outline, which creates the items, moves the children under them and links the level.
 * The outline walks stop at a repeated indirect item or at a size limit, so a malformed list still
 * ends.
 */
#include "pdf_engine/organize/flat_outline.h"

#include <functional>

#include "pdf_engine/organize/destinations.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// Calls `visit` on every item under `parent` (depth first), each once, within
// the walking limits, so a looping or endless outline ends.
void walk_items(const PdfObject& parent, int depth, ObjectIds& seen, std::size_t& count,
                const std::function<void(PdfObject&)>& visit) {
  if (depth > kMaxStructureDepth) return;
  // Next is read after the visit and the descent, so a visitor may edit an item's destination but
  // must leave its First and Next alone.
  for (PdfObject item = parent.get("First"); item.is_dictionary(); item = item.get("Next")) {
    if (++count > kMaxStructureItems) return;
    // A repeated item ends only this list; the levels above go on with theirs. The count is shared
    // by all levels, so once it passes the limit each of them stops at its next item.
    if (item.is_indirect() && !seen.insert(item.id()).second) return;
    visit(item);
    walk_items(item, depth + 1, seen, count, visit);
  }
}

// The items shown when `outline` is opened: its Count when that is positive
// (the items open below it included), else its children.
std::int64_t shown_when_open(const PdfObject& outline) {
  const PdfObject count = outline.get("Count");
  if (count.is_integer() && count.integer_value() > 0) return count.integer_value();
  std::int64_t children = 0;
  ObjectIds seen;
  for (PdfObject item = outline.get("First"); item.is_dictionary(); item = item.get("Next")) {
    if (item.is_indirect() && !seen.insert(item.id()).second) break;
    if (++children > static_cast<std::int64_t>(kMaxStructureItems)) break;
  }
  return children;
}

// Hangs the items of `outline` under `item`, closed.
void adopt_children(PdfObject& item, const PdfObject& outline) {
  if (!outline.is_dictionary() || !outline.get("First").is_dictionary()) return;
  const std::int64_t shown = shown_when_open(outline);
  item.set("First", outline.get("First"));
  item.set("Last", outline.get("Last"));
  ObjectIds seen;
  std::size_t count = 0;
  for (PdfObject child = outline.get("First"); child.is_dictionary(); child = child.get("Next")) {
    if (child.is_indirect() && !seen.insert(child.id()).second) break;
    if (++count > kMaxStructureItems) break;
    // The item takes the imported outline's place in the tree, so its new children must name it as
    // their Parent.
    child.set("Parent", item);
  }
  // A negative Count marks the item closed: an outline with Count 5 gives -5, one with three
  // children and no Count gives -3.
  if (shown > 0) item.set("Count", PdfObject::integer(-shown));
}

}  // namespace

void set_flat_outline(rz::pdf::PdfDocument& document, const std::vector<OutlineEntry>& entries) {
  if (entries.empty()) return;
  PdfObject root = PdfObject::dictionary();
  root.set("Type", PdfObject::name("Outlines"));
  root = document.add_object(root);

  std::vector<PdfObject> items;
  items.reserve(entries.size());
  for (const auto& entry : entries) {
    PdfObject item = PdfObject::dictionary();
    item.set("Title", PdfObject::text_string(entry.title));
    item.set("Parent", root);
    // Open the page keeping the reader's zoom and position.
    item.set("Dest", PdfObject::array({entry.page, PdfObject::name("XYZ"), PdfObject::null(), PdfObject::null(),
                                       PdfObject::null()}));
    item.set("C", PdfObject::array({PdfObject::integer(0), PdfObject::integer(0), PdfObject::integer(1)}));
    item.set("F", PdfObject::integer(0));
    // Made indirect before anything links to it, so that its children and neighbours can all refer
    // to the same object.
    item = document.add_object(item);
    adopt_children(item, entry.children);
    items.push_back(item);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) items[i].set("Prev", items[i - 1]);
    if (i + 1 < items.size()) items[i].set("Next", items[i + 1]);
  }
  root.set("First", items.front());
  root.set("Last", items.back());
  // The items are all closed, so only this level is shown and nested items stay out of the count.
  root.set("Count", PdfObject::integer(static_cast<std::int64_t>(items.size())));
  document.catalog().set("Outlines", root);
}

PdfObject import_outline(rz::pdf::PdfDocument& output, rz::pdf::PdfDocument& input, bool keep_structure) {
  const PdfObject outline = input.catalog().get("Outlines");
  if (!outline.is_dictionary() || !outline.get("First").is_dictionary()) return {};
  const NamedDestinations names(input);
  ObjectIds seen;
  std::size_t count = 0;
  walk_items(outline, 0, seen, count, [&](PdfObject& item) {
    if (!keep_structure) item.remove("SE");
    const PdfObject dest = item.get("Dest");
    const PdfObject action = item.get("A");
    const bool by_name = dest.is_name() || dest.is_string();
    const bool action_by_name =
        action.get("S").is_name("GoTo") && (action.get("D").is_name() || action.get("D").is_string());
    // Explicit destinations and other kinds of action need no name looked up, so those items are
    // left as they are.
    if (!by_name && !action_by_name) return;
    // Dest is preferred when both it and the action go by name.
    PdfObject explicit_dest = names.find(by_name ? dest : action.get("D"));
    if (explicit_dest.is_dictionary()) explicit_dest = explicit_dest.get("D");
    item.remove("A");
    // A name that leads nowhere leaves the item as a heading that opens nothing.
    if (explicit_dest.is_array() && !destination_page_in(names, explicit_dest).is_null()) {
      item.set("Dest", explicit_dest.copy());
    } else {
      item.remove("Dest");
    }
  });
  return output.import_object(input, outline);
}

}  // namespace rz::engine
