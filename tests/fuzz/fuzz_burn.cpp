// Annotation records as the window sends them, read and burned into a fixed
// two-page document (the second page turned and cropped, text on both): the
// result must load again with its two pages.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "fixed_document.h"
#include "payload/json/parse.h"
#include "payload/read/read_error.h"
#include "payload/records/annotation_json.h"
#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"

namespace {

const std::vector<std::uint8_t>& fixed_document() {
  static const auto bytes = [] {
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 400 300] >>";
    objects[3] = std::string("<< /Type /Page /Parent 2 0 R /Resources << ") + rz::fuzz::kFontResources +
                 " >> /Contents 4 0 R >>";
    objects[4] = rz::fuzz::stream("", "BT /F1 12 Tf 50 200 Td (Keep Classified tail) Tj ET 0 0 1 rg 10 10 50 50 re f");
    objects[5] = std::string("<< /Type /Page /Parent 2 0 R /Rotate 90 /CropBox [20 10 380 290] /Resources << ") +
                 rz::fuzz::kFontResources + " >> /Contents 6 0 R >>";
    objects[6] = rz::fuzz::stream("", "BT /F2 10 Tf 100 150 Td [(Alpha) -500 (Beta)] TJ ET");
    rz::fuzz::add_fonts(objects);
    return rz::fuzz::write_pdf(objects);
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<rz::payload::AnnotationItem> items;
  try {
    const auto value = rz::payload::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    items = rz::payload::read_annotation_items(value);
  } catch (const rz::payload::JsonSyntaxError&) {
    return 0;
  } catch (const rz::payload::ReadError&) {
    return 0;
  }
  try {
    const auto burned = rz::engine::burn_annotations(fixed_document(), items);
    if (rz::engine::load_document_bytes(burned).page_count() != 2) std::abort();
  } catch (const rz::engine::EngineError&) {
    // A redaction that cannot take what is under it is refused: allowed.
  }
  return 0;
}
