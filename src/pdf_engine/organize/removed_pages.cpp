#include "pdf_engine/organize/removed_pages.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "pdf_engine/organize/resource_trimming.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;
using IdSet = std::set<PdfObjectId>;

// Deep or looping structures (outlines, name trees) are walked this far at most.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxItems = 1'000'000;

bool in(const IdSet& set, const PdfObject& object) {
  return object.is_indirect() && set.count(object.id());
}

// Calls `visit(key bytes, value)` for every entry of a name tree.
template <class Visit>
void walk_name_tree(const PdfObject& node, int depth, IdSet& seen, Visit&& visit) {
  if (depth > kMaxDepth || !node.is_dictionary()) return;
  if (node.is_indirect() && !seen.insert(node.id()).second) return;
  const PdfObject names = node.get("Names");
  for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
    if (names.at(i).is_string()) visit(names.at(i).string_bytes(), names.at(i + 1));
  }
  const PdfObject kids = node.get("Kids");
  for (std::size_t i = 0; i < kids.size(); ++i) walk_name_tree(kids.at(i), depth + 1, seen, visit);
}

// Removes the entries of a name tree for which `drop(value)` holds.
template <class Drop>
void filter_name_tree(const PdfObject& node, int depth, IdSet& seen, Drop&& drop) {
  if (depth > kMaxDepth || !node.is_dictionary()) return;
  if (node.is_indirect() && !seen.insert(node.id()).second) return;
  PdfObject names = node.get("Names");
  if (names.is_array()) {
    for (std::size_t i = 0; i + 1 < names.size();) {
      if (drop(names.at(i + 1))) {
        names.erase_at(i + 1);
        names.erase_at(i);
      } else {
        i += 2;
      }
    }
  }
  const PdfObject kids = node.get("Kids");
  for (std::size_t i = 0; i < kids.size(); ++i) filter_name_tree(kids.at(i), depth + 1, seen, drop);
}

// Named destinations of a document: the catalog's Dests dictionary (names)
// and the Dests name tree (strings). Both spaces are searched for either form.
class NamedDestinations {
 public:
  explicit NamedDestinations(const PdfDocument& document) {
    const PdfObject catalog = document.catalog();
    const PdfObject dests = catalog.get("Dests");
    if (dests.is_dictionary()) {
      for (const auto& key : dests.keys()) by_name_.emplace(key, dests.get(key));
    }
    IdSet seen;
    walk_name_tree(catalog.get("Names").get("Dests"), 0, seen,
                   [&](const std::string& key, const PdfObject& value) { by_name_.emplace(key, value); });
  }

  PdfObject find(const PdfObject& name) const {
    const std::string key = name.is_name() ? name.name_value() : name.string_bytes();
    const auto found = by_name_.find(key);
    return found == by_name_.end() ? PdfObject() : found->second;
  }

  const std::map<std::string, PdfObject>& entries() const { return by_name_; }

 private:
  std::map<std::string, PdfObject> by_name_;
};

PdfObject destination_page_in(const NamedDestinations& names, const PdfObject& target, int depth) {
  if (depth > 8) return {};
  if (target.is_array()) {
    const PdfObject page = target.at(0);
    return page.is_indirect() && page.is_dictionary() ? page : PdfObject();
  }
  if (target.is_name() || target.is_string())
    return destination_page_in(names, names.find(target), depth + 1);
  if (target.is_dictionary()) {
    // A GoTo action, or the dictionary form of a named destination.
    if (target.has("S") && !target.get("S").is_name("GoTo")) return {};
    return destination_page_in(names, target.get("D"), depth + 1);
  }
  return {};
}

// What an outline item or a link leads to: its Dest, else its GoTo action.
PdfObject link_target(const PdfObject& item) {
  const PdfObject dest = item.get("Dest");
  return dest.is_null() ? item.get("A") : dest;
}

IdSet annotation_ids(const std::vector<PdfObject>& pages) {
  IdSet ids;
  for (const auto& page : pages) {
    const PdfObject annots = page.get("Annots");
    for (std::size_t i = 0; i < annots.size(); ++i) {
      if (annots.at(i).is_indirect()) ids.insert(annots.at(i).id());
    }
  }
  return ids;
}

IdSet page_ids(const std::vector<PdfObject>& pages) {
  IdSet ids;
  for (const auto& page : pages) {
    if (page.is_indirect()) ids.insert(page.id());
  }
  return ids;
}

// The pages that leave: those of `pages` that are not in `kept` (when given),
// and the annotations they hold (some may stay on a kept page too).
struct Leaving {
  const IdSet& pages;
  const IdSet* kept;
  const IdSet& annotations;

  bool page(const PdfObject& object) const {
    return in(pages, object) && !(kept && kept->count(object.id()));
  }
};

}  // namespace

// The outline as clean_outline_children walks it, read once for pruning it
// many times over (one pruning per part of a split, each undone before the
// next). Outlines the walk would cut short (a loop, a repeated item, items
// that are not objects of their own, the depth or length limits) are left to
// the walk itself, as are their prunings.
struct OutlineIndex {
  struct Node {
    PdfObject item;  // node 0: the outline's root
    int parent = -1;
    int depth = 0;  // of the walk's call on its children
    std::size_t children = 0;
    bool removable = false;  // leads to one of the indexed pages ...
    PdfObjectId page{};      // ... this one
    int post_order = 0;
  };

  OutlineIndex(const PdfDocument& document, const IdSet& pages) {
    const PdfObject root = document.catalog().get("Outlines");
    if (!root.is_dictionary()) return;
    const NamedDestinations names(document);
    nodes.push_back(Node{root});
    IdSet seen;
    int order = 0;
    usable = read_children(0, names, pages, seen, order);
    if (!usable) return;
    // Items that lead nowhere among the pages stay in every part, and so do
    // the items above them.
    std::vector<char> grouping(nodes.size(), 0);
    for (std::size_t node = 1; node < nodes.size(); ++node) {
      const Node& n = nodes[node];
      if (!n.removable) {
        always_kept.push_back(static_cast<int>(node));
      } else {
        by_page[n.page].push_back(static_cast<int>(node));
      }
      const bool groups = n.children > 0 && (n.item.has("First") || n.item.has("Last"));
      if (groups || n.item.has("Count")) dropped_changes.push_back(static_cast<int>(node));
    }
  }

  bool usable = false;
  std::vector<Node> nodes;
  std::vector<int> always_kept;
  std::map<PdfObjectId, std::vector<int>> by_page;
  // Items that change when they leave (their First, Last or Count goes).
  std::vector<int> dropped_changes;

 private:
  bool read_children(int parent, const NamedDestinations& names, const IdSet& pages, IdSet& seen,
                     int& order) {
    const int depth = nodes[parent].depth;
    const std::size_t first = nodes.size();
    const PdfObject root_item = nodes[0].item;
    for (PdfObject item = nodes[parent].item.get("First"); item.is_dictionary(); item = item.get("Next")) {
      if (!item.is_indirect() || (root_item.is_indirect() && item.id() == root_item.id())) return false;
      if (!seen.insert(item.id()).second) return false;
      if (nodes.size() - first + 1 >= kMaxItems) return false;
      Node node{item, parent, depth + 1};
      const PdfObject page = destination_page_in(names, link_target(item), 0);
      if (in(pages, page)) {
        node.removable = true;
        node.page = page.id();
      }
      nodes.push_back(node);
    }
    const std::size_t end = nodes.size();
    nodes[parent].children = end - first;
    if (end > first && depth >= kMaxDepth) return false;
    for (std::size_t child = first; child < end; ++child) {
      if (!read_children(static_cast<int>(child), names, pages, seen, order)) return false;
    }
    nodes[parent].post_order = order++;
    return true;
  }
};

namespace {

class Forgetter {
 public:
  Forgetter(PdfDocument& document, const Leaving& leaving) : document_(document), names_(document), leaving_(leaving) {}

  bool leads_to_removed(const PdfObject& target) const {
    return leaving_.page(destination_page_in(names_, target, 0));
  }

  void outline(const OutlineIndex* index) {
    PdfObject root = document_.catalog().get("Outlines");
    if (!root.is_dictionary()) return;
    if (index && index->usable) {
      prune_indexed_outline(*index);
    } else {
      IdSet seen;
      clean_outline_children(root, 0, seen);
    }
    const auto visible = visible_count(root, 0);
    if (visible > 0) {
      root.set("Count", PdfObject::integer(visible));
    } else {
      root.remove("Count");
    }
  }

  void named_destinations() {
    PdfObject catalog = document_.catalog();
    PdfObject dests = catalog.get("Dests");
    if (dests.is_dictionary()) {
      for (const auto& key : dests.keys()) {
        if (leads_to_removed(dests.get(key))) dests.remove(key);
      }
    }
    IdSet seen;
    filter_name_tree(catalog.get("Names").get("Dests"), 0, seen,
                     [&](const PdfObject& value) { return leads_to_removed(value); });
  }

  void open_action() {
    PdfObject catalog = document_.catalog();
    if (leads_to_removed(catalog.get("OpenAction"))) catalog.remove("OpenAction");
  }

  // Links of the remaining pages that lead to removed pages are dropped; other
  // annotations lose such an action.
  void links(const std::vector<PdfObject>& kept) {
    for (auto page : kept) {
      const PdfObject annots = page.get("Annots");
      if (!annots.is_array()) continue;
      PdfObject remaining = PdfObject::array();
      bool changed = false;
      for (const auto& annot : annots.items()) {
        if (annot.is_dictionary() && leads_to_removed(link_target(annot))) {
          if (annot.get("Subtype").is_name("Link")) {
            changed = true;
            continue;
          }
          PdfObject kept_annot = annot;
          kept_annot.remove(annot.has("Dest") ? "Dest" : "A");
        }
        remaining.push_back(annot);
      }
      if (changed) page.set("Annots", remaining);
    }
  }

  // Fields whose widgets were all on removed pages leave the form. (A widget
  // a remaining page shows too stays.)
  void form_fields(const std::vector<PdfObject>& kept) {
    kept_annotations_ = annotation_ids(kept);
    PdfObject form = document_.catalog().get("AcroForm");
    if (!form.is_dictionary()) return;
    IdSet seen;
    prune_fields(form.get("Fields"), 0, seen);
    PdfObject order = form.get("CO");
    for (std::size_t i = 0; i < order.size();) {
      if (removed_widget(order.at(i))) {
        order.erase_at(i);
      } else {
        ++i;
      }
    }
  }

  // Every reference to a removed page still reachable from the trailer (a
  // structure element's page, an article bead ...) is cut: a dictionary loses
  // the entry, an array holds null in its place.
  void cut_remaining_references() {
    IdSet visited;
    std::vector<PdfObject> work{document_.trailer()};
    std::size_t steps = 0;
    while (!work.empty() && ++steps < 50 * kMaxItems) {
      PdfObject object = work.back();
      work.pop_back();
      PdfObject container = object.is_stream() ? object.stream_dict() : object;
      const auto follow = [&](const PdfObject& value) {
        if (value.is_indirect()) {
          if (visited.insert(value.id()).second) work.push_back(value);
        } else if (value.is_dictionary() || value.is_array()) {
          work.push_back(value);
        }
      };
      if (container.is_dictionary()) {
        for (const auto& key : container.keys()) {
          const PdfObject value = container.get(key);
          if (leaving_.page(value)) {
            container.remove(key);
          } else {
            follow(value);
          }
        }
      } else if (container.is_array()) {
        const std::size_t size = container.size();
        for (std::size_t i = 0; i < size; ++i) {
          const PdfObject value = container.at(i);
          if (leaving_.page(value)) {
            container.set_at(i, PdfObject::null());
          } else {
            follow(value);
          }
        }
      }
    }
  }

 private:
  // Returns whether the item keeps anything below it.
  bool clean_outline_children(PdfObject parent, int depth, IdSet& seen) {
    std::vector<PdfObject> children;
    // A list that loops (or names an item twice) is cut where it repeats.
    bool looped = false;
    for (PdfObject item = parent.get("First"); item.is_dictionary() && children.size() < kMaxItems;
         item = item.get("Next")) {
      if (item.is_indirect() && !seen.insert(item.id()).second) {
        looped = true;
        break;
      }
      children.push_back(item);
    }
    std::vector<PdfObject> remaining;
    for (auto& item : children) {
      const bool has_children = depth < kMaxDepth && clean_outline_children(item, depth + 1, seen);
      if (leads_to_removed(link_target(item))) {
        // An item that still groups others stays, as a heading that opens nothing.
        if (!has_children) continue;
        item.remove("Dest");
        item.remove("A");
      }
      remaining.push_back(item);
    }
    if (looped || remaining.size() != children.size()) relink(parent, remaining);
    if (depth > 0) recount(parent, depth, !remaining.empty());
    return !remaining.empty();
  }

  // The items left below `parent`, linked in their order.
  static void relink(PdfObject parent, std::vector<PdfObject>& remaining) {
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      if (i == 0) {
        remaining[i].remove("Prev");
      } else {
        remaining[i].set("Prev", remaining[i - 1]);
      }
      if (i + 1 == remaining.size()) {
        remaining[i].remove("Next");
      } else {
        remaining[i].set("Next", remaining[i + 1]);
      }
    }
    if (remaining.empty()) {
      parent.remove("First");
      parent.remove("Last");
    } else {
      parent.set("First", remaining.front());
      parent.set("Last", remaining.back());
    }
  }

  // An item's Count: its visible descendants, negative while it is closed.
  void recount(PdfObject item, int depth, bool has_children) const {
    if (!has_children) {
      item.remove("Count");
      return;
    }
    const bool open = item.get("Count").is_integer() && item.get("Count").integer_value() > 0;
    const auto visible = visible_count(item, depth);
    item.set("Count", PdfObject::integer(open ? visible : -visible));
  }

  // clean_outline_children over the whole outline, from what `index` read
  // once: the same changes, made only to the items that stay and to those
  // that lose their children.
  void prune_indexed_outline(const OutlineIndex& index) {
    const auto& nodes = index.nodes;
    const auto removed = [&](int node) {
      return nodes[node].removable && !(leaving_.kept && leaving_.kept->count(nodes[node].page));
    };
    std::vector<char> alive(nodes.size(), 0);
    alive[0] = 1;
    std::vector<int> staying{0};
    const auto keep = [&](int node) {
      for (; node > 0 && !alive[node]; node = nodes[node].parent) {
        alive[node] = 1;
        staying.push_back(node);
      }
    };
    for (const int node : index.always_kept) keep(node);
    if (leaving_.kept) {
      for (const auto& page : *leaving_.kept) {
        const auto found = index.by_page.find(page);
        if (found == index.by_page.end()) continue;
        for (const int node : found->second) keep(node);
      }
    }
    // Children of one item have consecutive numbers, in their order.
    std::sort(staying.begin(), staying.end());
    std::map<int, std::vector<int>> remaining;
    for (const int node : staying) {
      if (node > 0) remaining[nodes[node].parent].push_back(node);
    }
    // Bottom up, as the walk does: an item's count reads its children's.
    std::sort(staying.begin(), staying.end(),
              [&](int a, int b) { return nodes[a].post_order < nodes[b].post_order; });
    for (const int node : staying) {
      const auto found = remaining.find(node);
      const std::vector<int> none;
      const auto& kept_children = found == remaining.end() ? none : found->second;
      std::vector<PdfObject> items;
      items.reserve(kept_children.size());
      for (const int child : kept_children) {
        PdfObject item = nodes[child].item;
        if (removed(child)) {  // a heading that opens nothing
          item.remove("Dest");
          item.remove("A");
        }
        items.push_back(item);
      }
      if (items.size() != nodes[node].children) relink(nodes[node].item, items);
      if (node > 0) recount(nodes[node].item, nodes[node].depth, !items.empty());
    }
    // Items that leave lose what grouped others below them, as in the walk.
    for (const int node : index.dropped_changes) {
      if (alive[node]) continue;
      PdfObject item = nodes[node].item;
      if (nodes[node].children > 0) {
        item.remove("First");
        item.remove("Last");
      }
      item.remove("Count");
    }
  }

  // Items shown below `node` when it is open.
  std::int64_t visible_count(const PdfObject& node, int depth) const {
    std::int64_t count = 0;
    IdSet seen;
    for (PdfObject item = node.get("First");
         item.is_dictionary() && count < static_cast<std::int64_t>(kMaxItems); item = item.get("Next")) {
      if (item.is_indirect() && !seen.insert(item.id()).second) break;
      ++count;
      const PdfObject own = item.get("Count");
      if (depth < kMaxDepth && own.is_integer() && own.integer_value() > 0)
        count += visible_count(item, depth + 1);
    }
    return count;
  }

  // Returns whether `field` is to be taken out of its parent's list.
  bool prune_fields(PdfObject list, int depth, IdSet& seen) {
    if (!list.is_array() || depth > kMaxDepth) return false;
    for (std::size_t i = 0; i < list.size();) {
      const PdfObject field = list.at(i);
      bool drop = removed_widget(field) || (leaving_.page(field.get("P")) && !in(kept_annotations_, field));
      if (!drop && field.is_dictionary() && (!field.is_indirect() || seen.insert(field.id()).second)) {
        const PdfObject kids = field.get("Kids");
        if (kids.is_array() && kids.size() > 0) {
          prune_fields(kids, depth + 1, seen);
          drop = kids.size() == 0;
        }
      }
      if (drop) {
        if (field.is_indirect()) dropped_fields_.insert(field.id());
        list.erase_at(i);
      } else {
        ++i;
      }
    }
    return list.size() == 0;
  }

  // A widget only removed pages showed, or a field already dropped.
  bool removed_widget(const PdfObject& object) const {
    return in(dropped_fields_, object) || (in(leaving_.annotations, object) && !in(kept_annotations_, object));
  }

  PdfDocument& document_;
  NamedDestinations names_;
  const Leaving& leaving_;
  IdSet dropped_fields_;
  IdSet kept_annotations_;
};

// Everything but the resources.
void forget(PdfDocument& document, const Leaving& leaving, const std::vector<PdfObject>& kept,
            const OutlineIndex* outline = nullptr) {
  Forgetter forgetter(document, leaving);
  forgetter.outline(outline);
  forgetter.links(kept);
  forgetter.open_action();
  forgetter.form_fields(kept);
  forgetter.named_destinations();
  forgetter.cut_remaining_references();
}

}  // namespace

void forget_removed_pages(PdfDocument& document, const std::vector<PdfObject>& removed,
                          const std::vector<PdfObject>& kept) {
  if (removed.empty()) return;
  // Resources first, while the removed pages still reach what they inherit.
  trim_resources_after_removal(removed, kept);

  const IdSet removed_pages = page_ids(removed);
  const IdSet removed_annotations = annotation_ids(removed);
  forget(document, Leaving{removed_pages, nullptr, removed_annotations}, kept);
}

PageIndex::PageIndex(const PdfDocument& document, const std::vector<PdfObject>& all)
    : pages(page_ids(all)),
      annotations(annotation_ids(all)),
      resources(all),
      outline(std::make_shared<OutlineIndex>(document, pages)) {}

void PageIndex::read_ahead(const std::vector<std::vector<PdfObject>>& parts) {
  std::vector<PdfObject> trimmed;
  for (const auto& kept : parts) {
    const auto more = pages_to_trim_outside(resources, kept);
    trimmed.insert(trimmed.end(), more.begin(), more.end());
  }
  drawn.read_ahead(trimmed);
}

void forget_pages_outside(PdfDocument& document, const PageIndex& index, const std::vector<PdfObject>& kept) {
  const IdSet kept_pages = page_ids(kept);
  if (kept_pages.size() >= index.pages.size()) return;
  trim_resources_outside(index.resources, kept, &index.drawn);
  forget(document, Leaving{index.pages, &kept_pages, index.annotations}, kept, index.outline.get());
}

std::vector<std::pair<std::string, PdfObject>> explicit_named_destinations(const PdfDocument& document) {
  std::vector<std::pair<std::string, PdfObject>> out;
  const NamedDestinations names(document);
  for (const auto& [name, value] : names.entries()) {
    const PdfObject target = value.is_dictionary() ? value.get("D") : value;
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
          changed = true;
          const PdfObject page_target = destination_page_in(names, by_name ? dest : action, 0);
          if (page_target.is_null()) continue;
          // The explicit form of the name: the array it stands for.
          PdfObject explicit_dest = names.find(by_name ? dest : action.get("D"));
          if (explicit_dest.is_dictionary()) explicit_dest = explicit_dest.get("D");
          if (!explicit_dest.is_array()) continue;
          link.remove("A");
          link.set("Dest", explicit_dest.copy());
        }
      }
      remaining.push_back(annot);
    }
    if (changed) page.set("Annots", remaining);
  }
}

}  // namespace rz::engine
