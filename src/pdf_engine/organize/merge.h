#pragma once
// Joining whole PDF files into one.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Writes the pages of every input, inputs in the order given and each input's
// pages in its own order, to `output_path`, under a new catalog and a plain
// page tree, so no input's document-level settings or inherited page
// attributes reach another input's pages. Adds one top-level outline item per
// input with pages, titled with the file's stem (or "Document N"), opening its
// first page. Returns the page count written.
std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path);

// The outline title of an input: its file stem, or "Document " followed by
// `fallback_number` when the path has no file name.
std::string merge_input_title(const std::string& path, std::uint32_t fallback_number);

}  // namespace rz::engine
