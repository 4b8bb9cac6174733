#pragma once
// A PDF turned into an editable Word document: its page texts in reading
// order, as flowing paragraphs with a page break before each page, saved as
// DOCX by LibreOffice Writer.

#include <span>
#include <string>

#include "payload/bytes.h"

namespace rz::engine {

// True when LibreOffice produced a DOCX that holds every page, in order,
// with its words in reading order; it then replaces `output_path`
// atomically. False when the PDF's text cannot be read, a page that is not
// blank holds (next to) no text (a scan, a drawing: the caller's own document
// keeps it as a picture), LibreOffice is missing, fails or runs past its deadline, or its
// document lost pages or words; the caller then builds a DOCX of its own. A
// file already at `output_path` is only ever replaced by a finished document.
// EngineError::io when the private working folder or the copies in it cannot
// be written.
bool pdf_bytes_to_docx_via_office(std::span<const std::uint8_t> pdf_bytes, const std::string& output_path);

}  // namespace rz::engine
