#pragma once
// A document outline of one level: one item per entry, in order.

#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

struct OutlineEntry {
  std::string title;  // UTF-8
  rz::pdf::PdfObject page;
};

// Replaces the catalog's outline with items (blue, plain) that open their
// pages. Nothing is written for an empty list.
void set_flat_outline(rz::pdf::PdfDocument& document, const std::vector<OutlineEntry>& entries);

}  // namespace rz::engine
