#pragma once
// Writing an edit as an update appended to the file the document was read
// from (update_writer.cpp): the file's bytes unchanged, then the changed and
// added objects and a cross-reference section pointing back to the file's
// own. The cost is the change's, not the document's.

#include <cstdint>
#include <span>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::pdf {

// Whether an edit that only changes or adds objects can be written as an
// update of the file read: the document was read exactly from the whole
// buffer, which starts with its header, without repair or any problem met so
// far, its page tree as stored, unencrypted, and its version not raised.
bool can_append_update(const PdfDocument& document);

// The document now differs from its source in a way no update records (the
// loader changed it after reading).
void no_longer_its_source(PdfDocument& document);

// The buffer the document was read from (empty for a new document).
std::span<const std::uint8_t> source_of(const PdfDocument& document);

// The update to append to the file read (source_of): the objects `changed`
// (objects of the file the edit changed: every one it touched must be
// listed) and every object added since it was read, with a cross-reference
// section and trailer pointing back to the file's own; empty when nothing
// changed. EngineError::pdf when !can_append_update() or the file's own
// cross-reference data cannot be pointed to; the caller then writes the
// document whole.
Bytes write_update(const PdfDocument& document, const std::vector<PdfObjectId>& changed);

}  // namespace rz::pdf
