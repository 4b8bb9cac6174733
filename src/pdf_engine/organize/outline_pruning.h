#pragma once
// Taking the items that lead to removed pages out of a document's outline:
// an item that still groups others stays, as a heading that opens nothing,
// and every Count is made right again.

#include <functional>
#include <map>
#include <vector>

#include "pdf_engine/organize/destinations.h"

namespace rz::engine {

// The outline as the pruning walks it, read once for pruning it many times
// over (one pruning per part of a split, each undone before the next).
// Outlines the walk would cut short (a loop, a repeated item, items that are
// not objects of their own, the depth or length limits) are left to the walk
// itself, as are their prunings (`usable` is false).
struct OutlineIndex {
  struct Node {
    rz::pdf::PdfObject item;  // node 0: the outline's root
    int parent = -1;
    int depth = 0;  // of the walk's call on its children
    std::size_t children = 0;
    bool removable = false;       // leads to one of the indexed pages ...
    rz::pdf::PdfObjectId page{};  // ... this one
    int post_order = 0;
  };

  OutlineIndex(const rz::pdf::PdfDocument& document, const ObjectIds& pages);

  bool usable = false;
  std::vector<Node> nodes;
  std::vector<int> always_kept;
  std::map<rz::pdf::PdfObjectId, std::vector<int>> by_page;
  // Items that change when they leave (their First, Last or Count goes).
  std::vector<int> dropped_changes;

 private:
  bool read_children(int parent, const NamedDestinations& names, const ObjectIds& pages, ObjectIds& seen,
                     int& order);
};

// Takes out the items for whose target `leads_to_removed` holds. With a usable
// `index` and the pages that stay (`kept`), it works from the index instead,
// the items that lead to an indexed page not kept going: the same changes.
void prune_outline(rz::pdf::PdfDocument& document,
                   const std::function<bool(const rz::pdf::PdfObject& target)>& leads_to_removed,
                   const OutlineIndex* index = nullptr, const ObjectIds* kept = nullptr);

}  // namespace rz::engine
