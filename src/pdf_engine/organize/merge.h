#pragma once
// Joining whole PDF files into one.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Writes the pages of every input, inputs in the order given and each input's
// pages in its own order, to `output_path`, under a new catalog and a plain
// page tree, so no input's document-level settings or inherited page
// attributes reach another input's pages. What each input carries comes
// along: its optional content with each group's on/off state, its form fields
// (renamed where an earlier input took the name), its named destinations (a
// name taken already gets "-N", N the input's position; links by name are
// made explicit) and its page labels, moved to where its pages start (an
// input without labels numbers its pages from 1). Adds one top-level outline
// item per input with pages, titled with the file's stem (or "Document N"),
// opening its first page. Returns the page count written.
std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path);

// The outline title of an input: its file stem, or "Document " followed by
// `fallback_number` when the path has no file name.
std::string merge_input_title(const std::string& path, std::uint32_t fallback_number);

}  // namespace rz::engine
