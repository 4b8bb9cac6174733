#pragma once
// A PDF turned into an editable Word document by LibreOffice's PDF import.

#include <span>
#include <string>

#include "payload/bytes.h"

namespace rz::engine {

// True when LibreOffice produced a DOCX, which then replaces `output_path`
// atomically; false when it is missing, fails, runs past its deadline or
// leaves something that is not a ZIP package (the caller then builds a DOCX
// of its own). A file already at `output_path` is only ever replaced by a
// finished document. EngineError::io when the private working folder or the
// copy of the PDF in it cannot be written.
bool pdf_bytes_to_docx_via_office(std::span<const std::uint8_t> pdf_bytes, const std::string& output_path);

}  // namespace rz::engine
