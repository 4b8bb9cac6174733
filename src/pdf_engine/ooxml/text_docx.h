#pragma once
// Page texts as a plain Word document: per page a bold "Page N" heading and one
// paragraph per non-blank line (trimmed), with a page break between pages.
// Page size and fonts are the word processor's defaults.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Returns the number of pages given. The target is replaced in one step.
std::uint32_t write_text_docx(const std::vector<std::string>& pages, const std::string& output_path);

}  // namespace rz::engine
