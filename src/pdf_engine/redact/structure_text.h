#pragma once
// The words a tagged document's structure tree keeps about content (alternate
// descriptions, replacement texts, expansions): when a redaction takes the
// content out, they go too.

#include <cstdint>
#include <set>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Clears Alt, ActualText and E of the structure elements that own the page's
// marked content `mcids` and of those named by the StructParent keys
// `struct_parents` (XObjects taken out or changed).
void strip_structure_text(rz::pdf::PdfDocument& document, const rz::pdf::PdfObject& page,
                          const std::set<std::int64_t>& mcids, const std::set<std::int64_t>& struct_parents);

}  // namespace rz::engine
