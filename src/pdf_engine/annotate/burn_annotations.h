#pragma once
// Burning the user's marks into page content: each mark becomes ordinary
// drawing operators in a new content stream of its page, not an interactive
// PDF annotation.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "payload/bytes.h"
#include "payload/records/annotation.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

using AnnotationList = std::vector<rz::payload::AnnotationItem>;

// Draws every mark into its page; returns how many were drawn (marks on pages
// that do not exist, kinds that are not drawn, geometry that is not finite and
// ink with fewer than two points are left out). Pages are processed in
// ascending order. Throws EngineError; the document is then half-changed and
// must not be saved.
std::uint64_t paint_annotations(rz::pdf::PdfDocument& document, const AnnotationList& annotations);

// Bytes to bytes. An empty list hands the input back as it is, unparsed.
Bytes burn_annotations(Bytes pdf, const AnnotationList& annotations);

// Burns (when the list is not empty), writes `output_path` through the safe
// save, and returns exactly the bytes written. With no marks, bytes that
// read exactly as they are (no repair, no problem, unencrypted) are written
// as they are; any other document is written whole.
Bytes burn_annotations_save(Bytes pdf, const AnnotationList& annotations,
                            const std::string& output_path);

// File to file through the safe save; returns the count drawn.
std::uint64_t burn_annotations_file(const std::string& input_path, const std::string& output_path,
                                    const AnnotationList& annotations);

}  // namespace rz::engine
