#pragma once
// A document outline of one level: one item per entry, in order, each
// holding (closed) the outline its entry brought along.

#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

struct OutlineEntry {
  std::string title;  // UTF-8
  rz::pdf::PdfObject page;
  // An Outlines dictionary already in the document whose items become this
  // entry's children; null for none.
  rz::pdf::PdfObject children = {};
};

// Replaces the catalog's outline with items (blue, plain) that open their
// pages. Nothing is written for an empty list.
void set_flat_outline(rz::pdf::PdfDocument& document, const std::vector<OutlineEntry>& entries);

// The outline of `input` copied into `output` for an entry's children, its
// items leading where they led: call it once the input's pages have been
// copied, so their destinations reach the copies. Destinations by name are
// written out, since the names are the input's; without `keep_structure` the
// items' links into the input's structure tree are dropped. Null when the
// input has no outline items.
rz::pdf::PdfObject import_outline(rz::pdf::PdfDocument& output, rz::pdf::PdfDocument& input, bool keep_structure);

}  // namespace rz::engine
