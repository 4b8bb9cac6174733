#include <memory>
#include <optional>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/edit_save.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/page_edits.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

void check_degrees(std::int64_t degrees) {
  // Any other angle makes a page readers show unturned (Rotate must be a
  // multiple of 90).
  if (degrees % 90 != 0) throw EngineError::invalid("Rotation must be a multiple of 90 degrees");
}

// Returns the pages turned: the only objects the edit changes.
std::vector<rz::pdf::PdfObjectId> rotate_pages(PdfDocument& document, const std::vector<std::uint32_t>& page_numbers,
                                               std::int64_t degrees) {
  auto pages = document.pages();
  std::vector<std::uint32_t> targets = page_numbers;
  if (targets.empty()) {
    for (std::uint32_t n = 1; n <= pages.size(); ++n) targets.push_back(n);
  }
  // Reduced first, so no sum can overflow.
  const auto turn = static_cast<int>(((degrees % 360) + 360) % 360);
  // From the rotation each page shows, inherited or its own, read before any
  // page is turned: a turned page must not pass its new value on to another.
  std::vector<int> shown(pages.size(), -1);
  for (const std::uint32_t number : targets) {
    if (number >= 1 && number <= pages.size() && shown[number - 1] < 0)
      shown[number - 1] = page_rotation(pages[number - 1]);
  }
  std::vector<int> turns(pages.size(), 0);
  std::vector<rz::pdf::PdfObjectId> changed;
  for (const std::uint32_t number : targets) {
    if (number < 1 || number > pages.size()) continue;
    turns[number - 1] = (turns[number - 1] + turn) % 360;
    PdfObject& page = pages[number - 1];
    if (!page.is_dictionary()) continue;
    page.set("Rotate", PdfObject::integer((shown[number - 1] + turns[number - 1]) % 360));
    changed.push_back(page.id());
  }
  return changed;
}

}  // namespace

void rotate_pages_file(const std::string& input_path, const std::string& output_path,
                       const std::vector<std::uint32_t>& page_numbers, std::int64_t degrees) {
  check_degrees(degrees);
  PdfDocument document = load_document_file(input_path);
  const auto changed = rotate_pages(document, page_numbers, degrees);
  save_edit_to_path(document, changed, output_path);
}

Bytes rotate_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_numbers,
                         std::int64_t degrees) {
  check_degrees(degrees);
  auto held = std::make_shared<Bytes>(std::move(pdf));
  std::optional<PdfDocument> document(load_held_document(held));
  const auto changed = rotate_pages(*document, page_numbers, degrees);
  return save_held_edit(held, document, changed);
}

}  // namespace rz::engine
