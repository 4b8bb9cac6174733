/*
 * Converts each input to a PDF in a temporary folder, then merges the results in input order.
 * Merging starts only when every conversion has succeeded.
 */
#include "pdf_engine/convert/combine.h"

#include <filesystem>

#include "pdf_engine/convert/file_to_pdf.h"
#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/organize/merge.h"

namespace rz::engine {
namespace {

std::string shown_name(const std::string& input) {
  // A path that ends in a separator has no file name, so the whole input is shown instead.
  const std::string name = std::filesystem::path(input).filename().string();
  return utf8_lossy(name.empty() ? input : name);
}

}  // namespace

std::uint32_t combine_files_to_pdf(const std::vector<std::string>& inputs, const std::string& output_path) {
  if (inputs.empty()) throw EngineError::invalid("Please select at least 1 file to convert or combine into PDF");
  // Declared outside the loop so that the converted files still exist when the merge reads them.
  const WorkingFolder folder("rovozirov_combine_");
  std::vector<std::string> merge_list;
  merge_list.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    try {
      merge_list.push_back(convert_file_to_pdf(inputs[i], folder.path(), static_cast<std::uint32_t>(i)).pdf_path);
    } catch (const EngineError& e) {
      throw EngineError::invalid("Failed to convert '" + shown_name(inputs[i]) + "': " + e.display());
    }
  }
  return merge_documents(merge_list, output_path);
}

}  // namespace rz::engine
