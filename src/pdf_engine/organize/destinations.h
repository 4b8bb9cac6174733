#pragma once
// Where outline items, links and named destinations lead: the document's
// named destinations, and the page an explicit destination, a name or a GoTo
// action stands for.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

using ObjectIds = std::set<rz::pdf::PdfObjectId>;

// Deep or looping structures (outlines, name trees) are walked this far at most.
inline constexpr int kMaxStructureDepth = 64;
inline constexpr std::size_t kMaxStructureItems = 1'000'000;

// `object` is an indirect object whose id is in `ids`.
inline bool listed(const ObjectIds& ids, const rz::pdf::PdfObject& object) {
  return object.is_indirect() && ids.count(object.id());
}

// Named destinations of a document: the catalog's Dests dictionary (names)
// and the Dests name tree (strings). Both spaces are searched for either form.
class NamedDestinations {
 public:
  explicit NamedDestinations(const rz::pdf::PdfDocument& document);

  // What the name or string `name` stands for (null when nothing).
  rz::pdf::PdfObject find(const rz::pdf::PdfObject& name) const;
  const std::map<std::string, rz::pdf::PdfObject>& entries() const { return by_name_; }

 private:
  std::map<std::string, rz::pdf::PdfObject> by_name_;
};

// The page `target` (an explicit destination, a name, a GoTo action or the
// dictionary form of a named destination) leads to; null when none.
rz::pdf::PdfObject destination_page_in(const NamedDestinations& names, const rz::pdf::PdfObject& target,
                                       int depth = 0);

// What an outline item or a link leads to: its Dest, else its action.
rz::pdf::PdfObject link_target(const rz::pdf::PdfObject& item);

// Links of `pages` whose destination is a name get the explicit destination
// the name stands for, since they are about to leave the document whose names
// they use; links whose name leads nowhere are dropped.
void make_link_destinations_explicit(rz::pdf::PdfDocument& document,
                                     const std::vector<rz::pdf::PdfObject>& pages);

// The document's named destinations, each with the explicit destination it
// stands for, by name in byte order; names that lead to no page are left out.
std::vector<std::pair<std::string, rz::pdf::PdfObject>> explicit_named_destinations(
    const rz::pdf::PdfDocument& document);

}  // namespace rz::engine
