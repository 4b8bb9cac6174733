#pragma once
// Shared steps of the page-tree edits.

#include <cstdint>
#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Makes `pages` the whole page list, one level under the root Pages node
// (inherited attributes written onto every page first), and lets go of every
// page of the old list that is not in the new one (see removed_pages.h).
void replace_page_list(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObject>& pages);

// copy_inherited_page_attributes, with resources that nodes hold directly
// shared by their pages instead of copied onto each.
void write_inherited_attributes_onto_pages(rz::pdf::PdfDocument& document);

// The document form of reorder_pages_bytes (page_edits.h).
std::uint32_t reorder_document_pages(rz::pdf::PdfDocument& document,
                                     const std::vector<std::uint32_t>& page_order);

// "Page N out of range (1..=COUNT)".
std::string page_out_of_range_message(std::uint32_t page, std::size_t page_count);

}  // namespace rz::engine
