/*
 * Removes outline items that lead to removed pages, keeping those that still group others as
 * headings without a destination. OutlineIndex reads the outline once into a flat node list; the
 * pruner then works from that list, or walks the outline itself when there is no usable index.
 * Both ways repair sibling links and counts from the bottom up, because an item's count depends on
 * what is left below it. The root's Count is written last.
 */
#include "pdf_engine/organize/outline_pruning.h"

#include <algorithm>

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

OutlineIndex::OutlineIndex(const PdfDocument& document, const ObjectIds& pages) {
  const PdfObject root = document.catalog().get("Outlines");
  if (!root.is_dictionary()) return;
  const NamedDestinations names(document);
  // Node 0 stands for the outline root, so real items start at 1.
  nodes.push_back(Node{root});
  ObjectIds seen;
  int order = 0;
  // A false result makes the pruner fall back to its own walk, which copes with loops and limits
  // by cutting lists short.
  usable = read_children(0, names, pages, seen, order);
  if (!usable) return;
  // Items that lead nowhere among the pages stay in every part, and so do
  // the items above them.
  for (std::size_t node = 1; node < nodes.size(); ++node) {
    const Node& n = nodes[node];
    if (!n.removable) {
      always_kept.push_back(static_cast<int>(node));
    } else {
      by_page[n.page].push_back(static_cast<int>(node));
    }
    // These are the items whose own links or Count must be cleared if they are dropped; other
    // dropped items need no edit.
    const bool groups = n.children > 0 && (n.item.has("First") || n.item.has("Last"));
    if (groups || n.item.has("Count")) dropped_changes.push_back(static_cast<int>(node));
  }
}

// Reads one whole sibling list before descending, so siblings get consecutive numbers while
// post_order ranks children before parents. For items A and B with A1 under A, the nodes are root
// 0, A 1, B 2, A1 3, and the post order is A1 0, A 1, B 2, root 3.
bool OutlineIndex::read_children(int parent, const NamedDestinations& names, const ObjectIds& pages,
                                 ObjectIds& seen, int& order) {
  const int depth = nodes[parent].depth;
  const std::size_t first = nodes.size();
  // Held by value: the push_back below may move the nodes, which would leave a reference dangling.
  const PdfObject root_item = nodes[0].item;
  for (PdfObject item = nodes[parent].item.get("First"); item.is_dictionary(); item = item.get("Next")) {
    // Items are told apart by object id, so a direct item, or a list leading back to the root,
    // makes the index unusable.
    if (!item.is_indirect() || (root_item.is_indirect() && item.id() == root_item.id())) return false;
    if (!seen.insert(item.id()).second) return false;
    if (nodes.size() - first + 1 >= kMaxStructureItems) return false;
    Node node{item, parent, depth + 1};
    const PdfObject page = destination_page_in(names, link_target(item), 0);
    if (listed(pages, page)) {
      node.removable = true;
      node.page = page.id();
    }
    nodes.push_back(node);
  }
  const std::size_t end = nodes.size();
  nodes[parent].children = end - first;
  if (end > first && depth >= kMaxStructureDepth) return false;
  for (std::size_t child = first; child < end; ++child) {
    if (!read_children(static_cast<int>(child), names, pages, seen, order)) return false;
  }
  nodes[parent].post_order = order++;
  return true;
}

namespace {

class OutlinePruner {
 public:
  OutlinePruner(const std::function<bool(const PdfObject&)>& leads_to_removed, const ObjectIds* kept)
      : leads_to_removed_(leads_to_removed), kept_(kept) {}

  // The indexed path never calls leads_to_removed, so the index and the kept pages must describe
  // the same removal as that function.
  void prune(PdfObject root, const OutlineIndex* index) {
    if (index && index->usable) {
      prune_indexed_outline(*index);
    } else {
      ObjectIds seen;
      clean_outline_children(root, 0, seen);
    }
    const auto visible = visible_count(root, 0);
    if (visible > 0) {
      root.set("Count", PdfObject::integer(visible));
    } else {
      root.remove("Count");
    }
  }

 private:
  // Returns whether the item keeps anything below it.
  bool clean_outline_children(PdfObject parent, int depth, ObjectIds& seen) {
    std::vector<PdfObject> children;
    // A list that loops (or names an item twice) is cut where it repeats.
    bool looped = false;
    // The list is gathered before anything changes, since relink rewrites the Next entries this
    // loop follows.
    for (PdfObject item = parent.get("First"); item.is_dictionary() && children.size() < kMaxStructureItems;
         item = item.get("Next")) {
      if (item.is_indirect() && !seen.insert(item.id()).second) {
        looped = true;
        break;
      }
      children.push_back(item);
    }
    std::vector<PdfObject> remaining;
    for (auto& item : children) {
      // The descent comes first: whether an item stays may depend on what is left below it.
      const bool has_children = depth < kMaxStructureDepth && clean_outline_children(item, depth + 1, seen);
      if (leads_to_removed_(link_target(item))) {
        // An item that still groups others stays, as a heading that opens nothing.
        if (!has_children) continue;
        item.remove("Dest");
        item.remove("A");
      }
      remaining.push_back(item);
    }
    // A list that lost nothing is not rewritten. The root, at depth 0, gets its Count from prune
    // instead.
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
    // Read before Count is overwritten, as its sign is the only record of the open state. An open
    // item with Count 3 that loses a leaf gets 2, a closed one goes from -3 to -2; a missing Count
    // is taken as closed.
    const bool open = item.get("Count").is_integer() && item.get("Count").integer_value() > 0;
    const auto visible = visible_count(item, depth);
    item.set("Count", PdfObject::integer(open ? visible : -visible));
  }

  // clean_outline_children over the whole outline, from what `index` read
  // once: the same changes, made only to the items that stay and to those
  // that lose their children.
  void prune_indexed_outline(const OutlineIndex& index) {
    const auto& nodes = index.nodes;
    // Without a kept set, every removable item counts as removed.
    const auto removed = [&](int node) {
      return nodes[node].removable && !(kept_ && kept_->count(nodes[node].page));
    };
    std::vector<char> alive(nodes.size(), 0);
    alive[0] = 1;
    std::vector<int> staying{0};
    // Marks an item and the items above it as staying. The climb stops at the first one already
    // marked, whose own ancestors are marked too, so no node enters the list twice.
    const auto keep = [&](int node) {
      for (; node > 0 && !alive[node]; node = nodes[node].parent) {
        alive[node] = 1;
        staying.push_back(node);
      }
    };
    for (const int node : index.always_kept) keep(node);
    if (kept_) {
      for (const auto& page : *kept_) {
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
        // It is here only because something below it stays.
        if (removed(child)) {  // a heading that opens nothing
          item.remove("Dest");
          item.remove("A");
        }
        items.push_back(item);
      }
      // What stays is a subset of the children in the same order, so equal sizes mean an unchanged
      // list.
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
    ObjectIds seen;
    for (PdfObject item = node.get("First");
         item.is_dictionary() && count < static_cast<std::int64_t>(kMaxStructureItems);
         item = item.get("Next")) {
      if (item.is_indirect() && !seen.insert(item.id()).second) break;
      ++count;
      const PdfObject own = item.get("Count");
      if (depth < kMaxStructureDepth && own.is_integer() && own.integer_value() > 0)
        count += visible_count(item, depth + 1);
    }
    return count;
  }

  // Held by reference, so the function must outlive the pruner; prune_outline uses the pruner
  // within a single statement.
  const std::function<bool(const PdfObject&)>& leads_to_removed_;
  const ObjectIds* kept_;
};

}  // namespace

void prune_outline(PdfDocument& document, const std::function<bool(const PdfObject&)>& leads_to_removed,
                   const OutlineIndex* index, const ObjectIds* kept) {
  PdfObject root = document.catalog().get("Outlines");
  if (!root.is_dictionary()) return;
  OutlinePruner(leads_to_removed, kept).prune(root, index);
}

}  // namespace rz::engine
