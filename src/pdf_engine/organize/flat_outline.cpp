#include "pdf_engine/organize/flat_outline.h"

namespace rz::engine {

using rz::pdf::PdfObject;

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
    items.push_back(document.add_object(item));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) items[i].set("Prev", items[i - 1]);
    if (i + 1 < items.size()) items[i].set("Next", items[i + 1]);
  }
  root.set("First", items.front());
  root.set("Last", items.back());
  root.set("Count", PdfObject::integer(static_cast<std::int64_t>(items.size())));
  document.catalog().set("Outlines", root);
}

}  // namespace rz::engine
