#pragma once
// Saving an edit at the cost of the change. An edit that changed some
// objects of the file read and added others, taking nothing away, is written
// as an update appended to that file when the document is the file read
// exactly (rz::pdf::can_append_update); otherwise whole, as
// save_document_to_* does. Edits that remove content (a page, a redaction)
// must save whole: an update keeps every earlier object in the file.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// `changed`: every object of the file the edit touched.
Bytes save_edit_to_bytes(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObjectId>& changed);
void save_edit_to_path(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObjectId>& changed,
                       const std::string& path);

// load_document() of bytes the caller keeps a share of, so that a save
// that writes them as they are can hand them back without a copy (defined
// with the loader).
rz::pdf::PdfDocument load_held_document(std::shared_ptr<const Bytes> bytes);

// save_edit_to_bytes() of `document`, read by load_held_document() from
// `held`: when nothing else shares the held bytes and they have room, the
// update is appended to them in place rather than to a copy. Consumes both.
Bytes save_held_edit(std::shared_ptr<Bytes>& held, std::optional<rz::pdf::PdfDocument>& document,
                     const std::vector<rz::pdf::PdfObjectId>& changed);

// Whether the document is exactly the bytes it was read from, read without
// repair or any problem, unencrypted: writing those bytes again saves it.
bool is_sound_as_read(const rz::pdf::PdfDocument& document);

}  // namespace rz::engine
