#pragma once
// An inline image (BI ... ID data EI, as the content parser keeps it) as an
// image XObject, so it can be treated like any other image: abbreviated keys
// and names written in full, a named colour space taken from the resources.

#include <string_view>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// A new image stream in `document`. EngineError::invalid when the text is not
// a readable inline image.
rz::pdf::PdfObject inline_image_to_xobject(rz::pdf::PdfDocument& document, std::string_view text,
                                           const rz::pdf::PdfObject& resources);

}  // namespace rz::engine
