#pragma once
// Documents in which each page is either its rendered picture or its text:
// a Word document (pictures 6.2 inches wide, at most 9 inches tall; text in
// 12-point Times New Roman) and a 4:3 presentation (pictures fitted and
// centred; text as a title and body lines).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "payload/records/export.h"

namespace rz::engine {

// Height over width of a page's picture: from `widthPx` and `heightPx` when
// both are given and non-zero, else measured by decoding the picture
// (EngineError::image when it does not decode).
double picture_aspect(const payload::ExportPagePayload& page, std::span<const std::uint8_t> picture);

// Both write their package and return the number of pages (the presentation:
// of slides, one for an empty list, "(Empty Document)"). Pictures are decoded
// (EngineError::base64) and measured before the target is touched.
std::uint32_t write_rich_docx(const std::vector<payload::ExportPagePayload>& pages,
                              const std::string& output_path);
std::uint32_t write_rich_pptx(const std::vector<payload::ExportPagePayload>& pages,
                              const std::string& output_path);

}  // namespace rz::engine
