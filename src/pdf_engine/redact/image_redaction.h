#pragma once
// Painting over the pixels of an image XObject that a redaction box covers,
// in the image itself: a cover drawn on top would leave them in the file.

#include <optional>

#include "pdf_engine/core/content_geometry.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// `placement` carries the image's unit square onto user space (the CTM where
// it is drawn). Returns a new image object (the original is left as it is,
// for other uses) in which every pixel that reaches into `box` has the colour
// `paint`, its soft mask and stencil mask painted likewise; nothing when no
// pixel reaches into the box. EngineError::invalid (a message to complete
// with the page) when the image's data cannot be decoded or written again.
std::optional<rz::pdf::PdfObject> redact_image(rz::pdf::PdfDocument& document,
                                               const rz::pdf::PdfObject& image, const Matrix& placement,
                                               const Rect& box, Rgb paint);

}  // namespace rz::engine
