#include "pdf_engine/organize/page_tree.h"

#include <set>

#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/removed_pages.h"

namespace rz::engine {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

void replace_page_list(rz::pdf::PdfDocument& document, const std::vector<PdfObject>& pages) {
  const auto old_pages = document.pages();
  std::set<PdfObjectId> listed;
  for (const auto& page : pages) listed.insert(page.id());
  std::vector<PdfObject> removed;
  for (const auto& page : old_pages) {
    if (!listed.count(page.id())) removed.push_back(page);
  }
  // Pages go directly under the root: what they inherited must travel with them.
  write_inherited_attributes_onto_pages(document);
  document.set_page_list(pages);
  forget_removed_pages(document, removed, pages);
}

void write_inherited_attributes_onto_pages(rz::pdf::PdfDocument& document) {
  // A Resources dictionary a node holds directly becomes an object of its
  // own first, so that its pages share it instead of each getting a copy.
  std::set<PdfObjectId> seen;
  std::vector<PdfObject> work{document.pages_root()};
  while (!work.empty()) {
    PdfObject node = work.back();
    work.pop_back();
    if (!node.is_dictionary() || !node.has("Kids")) continue;
    if (node.is_indirect() && !seen.insert(node.id()).second) continue;
    const PdfObject resources = node.get("Resources");
    if (resources.is_dictionary() && !resources.is_indirect())
      node.set("Resources", document.add_object(resources));
    for (const auto& kid : node.get("Kids").items()) work.push_back(kid);
  }
  copy_inherited_page_attributes(document);
}

std::string page_out_of_range_message(std::uint32_t page, std::size_t page_count) {
  return "Page " + std::to_string(page) + " out of range (1..=" + std::to_string(page_count) + ")";
}

}  // namespace rz::engine
