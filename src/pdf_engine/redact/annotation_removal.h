#pragma once
// Interactive annotations under a redaction box: they are drawn over the page
// content (so over the redaction's fill) and carry their own text, so they
// leave the page. A form field whose only widget goes leaves the form, and
// what the objects say is cleared in case something else still refers to them.

#include <cstddef>

#include "pdf_engine/core/content_geometry.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Removes the page's annotations whose rectangle reaches into `box` (user
// space), and the pop-ups of those; returns how many were removed.
std::size_t remove_annotations_in_box(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page,
                                      const Rect& box);

}  // namespace rz::engine
