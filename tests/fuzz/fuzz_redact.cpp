// Redaction over fuzzed page content. The first four bytes place the box, the
// rest is the page's content stream (fonts of every kind, a form holding text,
// an image). When the redaction succeeds, a second reader (poppler) lays out
// the saved page: no character it finds may lie under the box. A refusal
// ("Cannot redact page ...") is an allowed answer; text left under the box is
// not.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fixed_document.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/redact/text_erase.h"

namespace {

constexpr double kPageWidth = 600, kPageHeight = 800;

void quiet(const std::string&, void*) {}

std::vector<std::uint8_t> document_with(const std::string& content) {
  std::map<int, std::string> objects;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  objects[3] = std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << ") +
               rz::fuzz::kFontResources + " /XObject << /Fm1 5 0 R /Im1 6 0 R >> >> /Contents 4 0 R >>";
  objects[4] = rz::fuzz::stream("", content);
  objects[5] = rz::fuzz::stream(std::string("/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Resources << ") +
                                    rz::fuzz::kFontResources + " >>",
                                "BT /F1 12 Tf 10 40 Td (Form text) Tj ET");
  objects[6] = rz::fuzz::stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                                "/BitsPerComponent 8",
                                std::string("\x10\x80\xc0\xff", 4));
  rz::fuzz::add_fonts(objects);
  return rz::fuzz::write_pdf(objects);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const bool silenced = [] {
    poppler::set_debug_error_function(quiet, nullptr);
    return true;
  }();
  (void)silenced;
  // A box on a grid of the page, at least 4 points on each side.
  const float x = static_cast<float>(data[0] % 60) * 10, y = static_cast<float>(data[1] % 80) * 10;
  const float w = 4 + static_cast<float>(data[2] % 50) * 6, h = 4 + static_cast<float>(data[3] % 50) * 4;
  const std::string content(reinterpret_cast<const char*>(data) + 4, size - 4);

  rz::Bytes saved;
  try {
    auto document = rz::engine::load_document_bytes(document_with(content));
    auto page = document.pages().at(0);
    std::string pending;
    rz::engine::redact_content_in_box(document, page, 1, pending, {x, y, w, h}, {0, 0, 0});
    saved = rz::engine::save_document_to_bytes(document);
  } catch (const rz::engine::EngineError&) {
    return 0;
  }

  if (saved.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  std::unique_ptr<poppler::document> reader(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(saved.data()), static_cast<int>(saved.size())));
  if (!reader || reader->pages() < 1) return 0;
  std::unique_ptr<poppler::page> shown(reader->create_page(0));
  if (!shown) return 0;
  for (const auto& box : shown->text_list()) {
    const auto text = box.text();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = text[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0) continue;
      const auto r = box.char_bbox(i);
      // The character's centre, in page space (the reader counts y from the top).
      const double cx = r.x() + r.width() / 2, cy = kPageHeight - (r.y() + r.height() / 2);
      // Well inside the box: a character that only grazes its edge may stay.
      const double margin_x = 1, margin_y = 0.25 * std::abs(r.height()) + 1;
      if (cx > x + margin_x && cx < x + w - margin_x && cy > y + margin_y && cy < y + h - margin_y &&
          cx >= 0 && cx <= kPageWidth && cy >= 0 && cy <= kPageHeight) {
        std::fprintf(stderr, "character U+%04X left at (%.2f, %.2f) under the box %.0f %.0f %.0f %.0f\n",
                     static_cast<unsigned>(c), cx, cy, x, y, w, h);
        std::abort();
      }
    }
  }
  return 0;
}
