#pragma once
// The page-tree edits of an open document or a file: deleting, rotating,
// inserting a blank page, reordering and extracting. Each comes as a file form
// (reads `input_path`, writes `output_path` through the safe save; the two may
// be the same) and a bytes form (returns the edited document). A document that
// needs a password is refused with a message that says so.
//
// Page numbers are 1-based, in the order of the page tree.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "payload/bytes.h"

namespace rz::engine {

// Deletes the listed pages (numbers that are no page are dropped, repeats
// count once). Refuses a list with no page of the document ("No valid page
// numbers specified to delete") and one that names every page ("Cannot delete
// all pages from a PDF document"). Returns the pages left.
std::uint32_t delete_pages_file(const std::string& input_path, const std::string& output_path,
                                const std::vector<std::uint32_t>& page_numbers);
Bytes delete_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_numbers);

// Turns the listed pages (every page for an empty list; a page listed twice
// turns twice; numbers that are no page are skipped) by `degrees`, which must
// be a multiple of 90. The result is stored on the page as 0, 90, 180 or 270.
void rotate_pages_file(const std::string& input_path, const std::string& output_path,
                       const std::vector<std::uint32_t>& page_numbers, std::int64_t degrees);
Bytes rotate_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_numbers,
                         std::int64_t degrees);

// Adds an empty A4 portrait page after page `after_page` (0: first; past the
// end: last). Returns the page count after the insertion.
std::uint32_t insert_blank_page_file(const std::string& input_path, const std::string& output_path,
                                     std::uint32_t after_page);
Bytes insert_blank_page_bytes(Bytes pdf, std::uint32_t after_page);

// Makes `page_order` the document's pages: reorders, extracts (pages left out
// are dropped) and duplicates (each repeat is a copy of its own). Refuses an
// empty list ("Page list cannot be empty") and a number that is no page
// ("Page N out of range (1..=COUNT)"). Returns the pages written.
std::uint32_t reorder_or_extract_pages_file(const std::string& input_path, const std::string& output_path,
                                            const std::vector<std::uint32_t>& page_order);
Bytes reorder_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_order);

}  // namespace rz::engine
