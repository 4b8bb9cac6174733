#pragma once
// Shared resource dictionaries list what every page draws. When pages leave
// a document, the pages that stay must not keep naming (and so keep in the
// file) the fonts and images only the others drew.

#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Call while `removed` still reach what they inherit. Pages of `kept` that
// used a resource dictionary of a removed page (and, when no more pages stay
// than leave, every page that names something a removed page named) get
// Resources of their own whose Font and XObject entries are only those their
// content draws. A page whose content cannot be read completely is left as
// it is.
void trim_resources_after_removal(const std::vector<rz::pdf::PdfObject>& removed,
                                  const std::vector<rz::pdf::PdfObject>& kept);

}  // namespace rz::engine
