/*
 * Shrinks the crop box of each selected page in memory and saves once after the loop, so a page
 * too small for the margins throws before any output is written. The margins follow the page as
 * seen, and pages may be rotated differently, so they are mapped to unrotated edges page by page.
 */
#include "pdf_engine/document/crop.h"

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/document/page_selection.h"
#include "pdf_engine/document/seen_orientation.h"

namespace rz::engine {

using rz::pdf::PdfObject;

std::uint32_t crop_pages_file(const std::string& input_path, const std::string& output_path, float margin_left,
                              float margin_right, float margin_top, float margin_bottom,
                              const std::optional<std::string>& page_range) {
  if (margin_left < 0 || margin_right < 0 || margin_top < 0 || margin_bottom < 0) {
    throw EngineError::invalid("Crop margins cannot be negative");
  }
  PdfDocument document = load_document_file(input_path);
  auto pages = document.pages();
  const auto selection = selected_pages(page_range, static_cast<std::uint32_t>(pages.size()));

  const EdgeMargins seen{margin_left, margin_right, margin_top, margin_bottom};
  std::uint32_t cropped = 0;
  for (const std::uint32_t number : selection) {
    // Page numbers start at 1; 0 would wrap around in `number - 1`. Skipped entries do not count
    // as cropped.
    if (number < 1 || number > pages.size()) continue;
    PdfObject& page = pages[number - 1];
    if (!page.is_dictionary()) continue;
    const EdgeMargins m = unrotated_margins(seen, seen_rotation(page));
    const PageBox box = page_crop_box(page);
    // A box from 0 to 612 with side margins 36 and 540 keeps 36 to 72 and passes; a right margin
    // of 556 keeps exactly 20 and fails.
    const float left = box.x0 + m.left, right = box.x1 - m.right;
    const float bottom = box.y0 + m.bottom, top = box.y1 - m.top;
    // Written so that a NaN (never from a margin, possibly from a broken box) also fails.
    if (!(left + 20 < right) || !(bottom + 20 < top)) {
      throw EngineError::invalid("Crop margins are too large for page dimensions");
    }
    page.set("CropBox", PdfObject::array({PdfObject::real(left), PdfObject::real(bottom), PdfObject::real(right),
                                          PdfObject::real(top)}));
    ++cropped;
  }
  save_document_to_path(document, output_path);
  return cropped;
}

}  // namespace rz::engine
