#pragma once
// Cutting a file into new files in a folder.

#include <string>
#include <vector>

namespace rz::engine {

// Mode "every_n": parts of N pages (`range_or_step`, white space around it
// allowed, an optional "+", digits only), named STEM_partK_pFIRST-LAST.pdf.
// Any other mode: one file STEM_extracted.pdf with the pages of the range
// text, in its order. STEM is the file stem of `name` when it is given, else
// of the input ("document" without one): a working copy that stands for a
// document names its parts after the document. Only the last component of
// `name` counts, so the parts stay in `output_dir`.
// Returns the paths written, in order. Parts are written side by side; when
// one fails, the first failing part's error is thrown and the parts written
// stay.
std::vector<std::string> split_document(const std::string& input_path, const std::string& output_dir,
                                        const std::string& mode, const std::string& range_or_step,
                                        const std::string& name = {});

}  // namespace rz::engine
