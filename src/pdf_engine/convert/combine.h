#pragma once
// Files of mixed kinds (PDF, images, office documents, HTML, text) joined
// into one PDF, one input after another.

#include <cstdint>
#include <string>
#include <vector>

namespace rz::engine {

// Converts every input in order inside one private working folder, then
// merges the results into `output_path` (one outline item per input, titled
// with its file stem) and returns the page count. The working folder is
// removed on every way out. An input that cannot be converted fails the whole
// call with "Failed to convert '<file name>': <reason>" before anything is
// written; no inputs: "Please select at least 1 file to convert or combine
// into PDF".
std::uint32_t combine_files_to_pdf(const std::vector<std::string>& inputs, const std::string& output_path);

}  // namespace rz::engine
