#pragma once
// Bringing pages of one document into another open document. The incoming
// pages keep their content, boxes, rotation, resources and annotations; links
// among them keep working, links to pages that did not come along are
// dropped. The target keeps its own catalog, outline and information; its page
// tree comes out with one level.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "payload/bytes.h"

namespace rz::engine {

// Every page of the file at `insert_pdf_path`, placed after page `after_page`
// of `pdf` (0: first; past the end: last). Returns the new document and its
// page count.
std::pair<Bytes, std::uint32_t> insert_pdf_pages_bytes(Bytes pdf,
                                                       const std::string& insert_pdf_path,
                                                       std::uint32_t after_page);

// Page `page_num` of the source, appended to the target. Refuses a number
// that is no page of the source ("Page N out of range (1..=COUNT)") before
// the target is read. Returns the new target and its page count.
std::pair<Bytes, std::uint32_t> copy_page_between_documents(Bytes source_pdf,
                                                            std::uint32_t page_num,
                                                            Bytes target_pdf);

}  // namespace rz::engine
