#include "pdf_engine/organize/merge.h"

#include <filesystem>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/flat_outline.h"

namespace rz::engine {

using rz::pdf::PdfObject;

std::string merge_input_title(const std::string& path, std::uint32_t fallback_number) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "Document " + std::to_string(fallback_number);
  return p.stem().string();
}

std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path) {
  if (input_paths.empty()) throw EngineError::invalid("At least one PDF is required to merge");

  PdfDocument output = PdfDocument::create("1.5");
  std::vector<PdfObject> pages;
  std::vector<OutlineEntry> outline;
  bool any_page_tree = false;
  for (const auto& path : input_paths) {
    PdfDocument input = load_document_file(path);
    any_page_tree = any_page_tree || input.pages_root().is_dictionary();
    output.raise_version(input.version());
    // Pages go under a new parent: what they inherited must travel with them.
    copy_inherited_page_attributes(input);
    const auto input_pages = input.pages();
    // Annotations are copied after all pages of the input: the copier leaves
    // a reference to a page it has not copied yet as null, which would break
    // every link to a later page.
    std::vector<PdfObject> annotations;
    annotations.reserve(input_pages.size());
    for (auto page : input_pages) {
      annotations.push_back(page.get("Annots"));
      page.remove("Annots");
    }
    const std::size_t first = pages.size();
    for (const auto& page : input_pages) pages.push_back(output.import_object(input, page));
    for (std::size_t i = 0; i < input_pages.size(); ++i) {
      PdfObject annots = annotations[i];
      if (annots.is_null()) continue;
      // Only indirect objects can be copied between documents.
      if (!annots.is_indirect()) annots = input.add_object(annots);
      pages[first + i].set("Annots", output.import_object(input, annots));
    }
    if (!input_pages.empty()) {
      outline.push_back({merge_input_title(path, static_cast<std::uint32_t>(outline.size() + 1)), pages[first]});
    }
  }
  if (!any_page_tree) throw EngineError::invalid("Missing Pages root in source PDFs");

  output.set_page_list(pages);
  set_flat_outline(output, outline);
  save_document_to_path(output, output_path);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace rz::engine
