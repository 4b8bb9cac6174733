#include "pdf_engine/organize/merge.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/flat_outline.h"
#include "pdf_engine/organize/merged_catalog.h"
#include "pdf_engine/organize/removed_pages.h"
#include "pdf_engine/pdf/page_helpers.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// Brings the input's pages into the output, annotations after all of them:
// the copier turns a reference to a page it has not copied yet into null,
// which would break every link to a later page. Form fields join the
// output's form, renamed where an earlier input took the name.
std::vector<PdfObject> import_pages(PdfDocument& output, rz::pdf::AnnotationImporter& annotations_to_output,
                                    PdfDocument& input, const std::vector<PdfObject>& pages) {
  std::vector<PdfObject> annotations;
  annotations.reserve(pages.size());
  for (auto page : pages) {
    annotations.push_back(page.get("Annots"));
    page.remove("Annots");
  }
  std::vector<PdfObject> copies;
  copies.reserve(pages.size());
  for (const auto& page : pages) copies.push_back(output.import_object(input, page));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (annotations[i].is_null()) continue;
    PdfObject original = pages[i];
    original.set("Annots", annotations[i]);
    try {
      annotations_to_output.import(copies[i], input, original);
    } catch (const EngineError&) {
      // Annotations the form helper cannot place come over as they are.
      const PdfObject annots = annotations[i].is_indirect() ? annotations[i] : input.add_object(annotations[i]);
      copies[i].set("Annots", output.import_object(input, annots));
    }
  }
  return copies;
}

// A file the loader refuses because it has no catalog gives none; whether it
// has a page tree decides which of the two messages the merge answers. Any
// other failure is the loader's.
std::optional<PdfDocument> load_input(const std::string& path, bool& any_page_tree) {
  try {
    return load_document_file(path);
  } catch (const EngineError& e) {
    if (e.kind() != EngineError::Kind::Pdf) throw;
    const auto failure = std::current_exception();
    bool has_catalog = true;
    try {
      const auto bytes = std::make_shared<const Bytes>(read_whole_file(path));
      rz::pdf::ParseOptions options;
      options.attempt_recovery = true;
      const PdfDocument raw = PdfDocument::parse(bytes, 0, bytes->size(), options);
      has_catalog = raw.catalog().is_dictionary();
      for (const PdfObject& object : has_catalog ? std::vector<PdfObject>{} : raw.all_objects()) {
        if (object.is_dictionary() && object.get("Type").is_name("Pages")) any_page_tree = true;
      }
    } catch (const EngineError&) {
      std::rethrow_exception(failure);
    }
    if (has_catalog) std::rethrow_exception(failure);
    return std::nullopt;
  }
}

void leave_structure_tree(PdfObject& page) {
  page.remove("StructParents");
  const PdfObject annots = page.get("Annots");
  for (std::size_t i = 0; i < annots.size(); ++i) {
    PdfObject annot = annots.at(i);
    if (annot.is_dictionary()) annot.remove("StructParent");
  }
}

}  // namespace

std::string merge_input_title(const std::string& path, std::uint32_t fallback_number) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "Document " + std::to_string(fallback_number);
  return p.stem().string();
}

std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path) {
  if (input_paths.empty()) throw EngineError::invalid("At least one PDF is required to merge");

  PdfDocument output = PdfDocument::create("1.5");
  MergedCatalog catalog(output);
  rz::pdf::AnnotationImporter annotations(output);
  std::vector<PdfObject> pages;
  std::vector<OutlineEntry> outline;
  bool any_page_tree = false;
  bool catalog_missing = false;
  std::size_t last_first = 0;  // where the last input's pages start
  for (std::size_t n = 0; n < input_paths.size(); ++n) {
    const std::string& path = input_paths[n];
    std::optional<PdfDocument> loaded = load_input(path, any_page_tree);
    if (!loaded) {
      catalog_missing = true;
      continue;
    }
    PdfDocument& input = *loaded;
    any_page_tree = any_page_tree || input.pages_root().is_dictionary();
    output.raise_version(input.version());
    // Pages go under a new parent: what they inherited must travel with them.
    copy_inherited_page_attributes(input);
    const auto input_pages = input.pages();
    // Links by name would look their names up among every input's.
    make_link_destinations_explicit(input, input_pages);
    const std::size_t first = pages.size();
    for (auto& copy : import_pages(output, annotations, input, input_pages)) pages.push_back(std::move(copy));
    catalog.add(input, first, input_pages.size(), n + 1);
    if (!input_pages.empty()) {
      // The input's own bookmarks go under its item; only the last input's
      // structure tree is kept, so the others' items lose their links into theirs.
      const bool last = n + 1 == input_paths.size();
      outline.push_back({merge_input_title(path, static_cast<std::uint32_t>(outline.size() + 1)), pages[first],
                         import_outline(output, input, last)});
    }
    if (n + 1 == input_paths.size()) {
      catalog.keep_document_entries(input, std::vector<PdfObject>(pages.begin() + static_cast<std::ptrdiff_t>(first), pages.end()));
      last_first = first;
    }
  }
  if (!any_page_tree) throw EngineError::invalid("Missing Pages root in source PDFs");
  if (catalog_missing) throw EngineError::invalid("Missing Catalog root in source PDFs");

  // The structure tree kept is the last input's: keys of the others' pages
  // into their own trees would name its entries.
  for (std::size_t i = 0; i < last_first; ++i) leave_structure_tree(pages[i]);
  output.set_page_list(pages);
  catalog.write();
  set_flat_outline(output, outline);
  save_document_to_path(output, output_path);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace rz::engine
