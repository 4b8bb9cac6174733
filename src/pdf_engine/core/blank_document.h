#pragma once
// The document a user starts from when creating a new PDF.

#include "payload/bytes.h"

namespace rz::engine {

// A version 1.5 file with one empty portrait A4 page (595 x 842 points, empty
// resources, no content), laid out as the objects are numbered: 1 the page
// tree, 2 the page, 3 the catalog. Nothing else: no information dictionary,
// no document identifier.
Bytes blank_document_bytes();

}  // namespace rz::engine
