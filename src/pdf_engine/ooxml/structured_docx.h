#pragma once
// A Word document laid out by the page from a PDF: headings, paragraphs of
// styled runs, tables and pictures, page by page, on pages the size of the
// first one.

#include <cstdint>
#include <string>

#include "payload/records/docx.h"

namespace rz::engine {

// Writes the document and returns the number of pages given. No pages:
// EngineError::invalid "No pages provided for Word export". Every picture is
// decoded (EngineError::base64) before the target is touched.
std::uint32_t write_structured_docx(const payload::StructuredDocxInput& input,
                                    const std::string& output_path);

// The six hexadecimal digits of a run colour ("#1e40af" -> "1e40af"), or
// "111827" for anything else.
std::string docx_run_colour(const std::optional<std::string>& colour);

}  // namespace rz::engine
