#pragma once
// The document a user starts from when creating a new PDF.

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// A new version 1.5 document with one empty portrait A4 page (595 x 842
// points, empty resources, no content).
rz::pdf::PdfDocument new_blank_document();

}  // namespace rz::engine
