/*
 * Inserts one empty page into a document, from a file or from bytes, and returns the new page
 * count or the new bytes. Both entry points load, call the same helper and save. The helper reads
 * the root's page attributes and the page labels before it replaces the page list, then writes the
 * labels back against the new positions.
 */
#include <algorithm>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/page_tree.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

std::uint32_t insert_blank_page(PdfDocument& document, std::uint32_t after_page) {
  auto pages = document.pages();
  PdfObject page = PdfObject::dictionary();
  page.set("Type", PdfObject::name("Page"));
  // The box is A4 portrait in points, whatever size the neighbouring pages have.
  page.set("MediaBox", PdfObject::array({PdfObject::integer(0), PdfObject::integer(0),
                                         PdfObject::integer(595), PdfObject::integer(842)}));
  page.set("Resources", PdfObject::dictionary());
  // The new page shows like the rest: what the root gives every page (a
  // rotation, a crop box) it is given too, since the root will no longer hold it.
  const PdfObject root = document.pages_root();
  for (const char* key : {"Rotate", "CropBox"}) {
    const PdfObject value = root.get(key);
    if (!value.is_null()) page.set(key, value.is_indirect() ? value : value.copy());
  }
  const PageLabelRanges labels(document);
  // 0 puts the page first, and a number past the end appends: with 3 pages, 7 becomes 3.
  const std::size_t at = std::min<std::size_t>(after_page, pages.size());
  // Worked out from the old page count, so this must come before the insertion below.
  const auto origins = origins_with_inserted_pages(pages.size(), at, 1);
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), document.add_object(page));
  replace_page_list(document, pages);
  labels.write(document, origins);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace

std::uint32_t insert_blank_page_file(const std::string& input_path, const std::string& output_path,
                                     std::uint32_t after_page) {
  PdfDocument document = load_document_file(input_path);
  const std::uint32_t count = insert_blank_page(document, after_page);
  save_document_to_path(document, output_path);
  return count;
}

Bytes insert_blank_page_bytes(Bytes pdf, std::uint32_t after_page) {
  PdfDocument document = load_document(std::move(pdf));
  insert_blank_page(document, after_page);
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
