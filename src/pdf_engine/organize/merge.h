#pragma once
// Joining whole PDF files into one.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Writes the pages of every input, inputs in the order given and each input's
// pages in its own order, to `output_path`, under a new page tree, so no
// input's inherited page attributes reach another input's pages. The catalog
// joins what each input carries (merged_catalog.h: optional content, form
// fields, named destinations, page labels) and keeps the last input's
// document-level entries. Adds one top-level outline item per input with
// pages, titled with the file's stem (or "Document N"), opening its first
// page. An input without a catalog fails the merge, after every input was
// read: "Missing Pages root in source PDFs" when no input has a page tree,
// else "Missing Catalog root in source PDFs". Returns the page count written.
std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path);

// The outline title of an input: its file stem, or "Document " followed by
// `fallback_number` when the path has no file name.
std::string merge_input_title(const std::string& path, std::uint32_t fallback_number);

}  // namespace rz::engine
