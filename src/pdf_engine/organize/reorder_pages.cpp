/*
 * Rearranges a document to follow a list of 1-based page numbers, which may leave pages out or
 * repeat them. The core function edits a loaded document in place. The two wrappers load from a
 * path or from bytes, run it and save, so a rejected list throws before anything is saved.
 */
#include <set>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/page_tree.h"
#include "pdf_engine/pdf/page_helpers.h"

namespace rz::engine {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

std::uint32_t reorder_document_pages(PdfDocument& document, const std::vector<std::uint32_t>& page_order) {
  if (page_order.empty()) throw EngineError::invalid("Page list cannot be empty");
  const auto pages = document.pages();
  // The whole list is checked before the first edit, so a bad number leaves the document as it
  // was. With 3 pages, 0 and 4 both throw.
  for (const std::uint32_t number : page_order) {
    if (number < 1 || number > pages.size())
      throw EngineError::invalid(page_out_of_range_message(number, pages.size()));
  }
  // Read while the document still has its old page order, which the origins passed to write refer
  // to.
  const PageLabelRanges labels(document);
  // Copies of a page must carry what it inherits, like the page itself.
  write_inherited_attributes_onto_pages(document);
  std::vector<PdfObject> order;
  order.reserve(page_order.size());
  std::set<PdfObjectId> placed;
  for (const std::uint32_t number : page_order) {
    // The insert succeeds only the first time an id is seen: {2, 1, 2} gives page 2 itself, page
    // 1, then a duplicate of page 2.
    const PdfObject& page = pages[number - 1];
    // A repeat is a page of its own: turning or deleting one leaves the other.
    order.push_back(placed.insert(page.id()).second ? page : rz::pdf::duplicate_page(document, page));
  }
  replace_page_list(document, order);
  labels.write(document, origins_of_page_numbers(page_order));
  // Repeats count, so {2, 1, 2} returns 3.
  return static_cast<std::uint32_t>(order.size());
}

std::uint32_t reorder_or_extract_pages_file(const std::string& input_path, const std::string& output_path,
                                            const std::vector<std::uint32_t>& page_order) {
  PdfDocument document = load_document_file(input_path);
  const std::uint32_t count = reorder_document_pages(document, page_order);
  save_document_to_path(document, output_path);
  return count;
}

Bytes reorder_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_order) {
  PdfDocument document = load_document(std::move(pdf));
  reorder_document_pages(document, page_order);
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
