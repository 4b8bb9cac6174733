#include "pdf_engine/ocr/ocr_text_layer.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/arabic_order.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/embedded_fonts.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/core/text_encoding.h"

namespace rz::engine {
namespace {

// Where a line is written: the start of its baseline and the text matrix's
// direction, in the page's unrotated user space, and the font size.
struct LinePlacement {
  const char* direction = "1 0 0 1";
  float x = 0, y = 0;
  float size_base = 0;
};

// The box (fractions of the page as shown) mapped through the crop box
// [x1 y1 ..] of W x H points and the page's clockwise rotation. The text runs
// along the box's shown bottom edge, left to right as shown, glyphs upright as
// shown; the font size follows the box's shown height.
LinePlacement place_line(const payload::OcrLineBox& box, float x1, float y1, float w, float h, int rotation) {
  const float bx = box.x, by = box.y, bh = box.height;
  const float bottom = by + bh;  // the shown bottom edge, from the top
  switch (rotation) {
    case 90:  // shown top is the user-space left edge, shown left the bottom edge
      return {"0 1 -1 0", x1 + bottom * w, y1 + bx * h, bh * w};
    case 180: return {"-1 0 0 -1", x1 + (1 - bx) * w, y1 + bottom * h, bh * h};
    case 270:  // shown top is the user-space right edge, shown left the top edge
      return {"0 -1 1 0", x1 + (1 - bottom) * w, y1 + (1 - bx) * h, bh * w};
    default: return {"1 0 0 1", x1 + bx * w, (y1 + h) - by * h - bh * h, bh * h};
  }
}

// Encoded text holds only printable ASCII (tabs and line breaks become spaces).
bool blank_encoded(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// A line of recognised text that WinAnsi cannot hold is laid in the Unicode
// faces, which `fonts` then embeds and `page` names in its resources.
std::string page_layer(const std::vector<payload::OcrLineBox>& boxes, const PageBox& crop, int rotation,
                       EmbeddedFonts& fonts, PdfObject& page) {
  const float w = std::max(std::fabs(crop.x1 - crop.x0), 1.0f);
  const float h = std::max(std::fabs(crop.y1 - crop.y0), 1.0f);
  std::string content = "q BT 3 Tr ";
  for (const payload::OcrLineBox& box : boxes) {
    const bool unicode = needs_unicode_font(box.text, UnicodeFace::Sans);
    const std::string text = unicode ? std::string() : encode_pdf_text(box.text);
    if (!unicode && blank_encoded(text)) continue;
    const LinePlacement line = place_line(box, crop.x0, crop.y0, w, h, rotation);
    const float size = std::min(std::max(line.size_base * 0.92f, 6.0f), 42.0f);
    // Standard text selects its font before the matrix; Unicode runs each
    // select theirs after it.
    if (!unicode) {
      content += "/QuorvaF1 ";
      append_fixed(content, size, 1);
      content += " Tf ";
    }
    content += line.direction;
    content += ' ';
    append_fixed(content, line.x, 2);
    content += ' ';
    append_fixed(content, line.y, 2);
    content += " Tm ";
    if (unicode) {
      content += show_unicode_text(fonts, UnicodeFace::Sans, arabic_drawn_order(box.text), format_fixed(size, 1),
                                   [&](UnicodeFace face) { return embedded_font_resource(fonts, page, face); });
    } else {
      content += '(';
      content += text;
      content += ") Tj ";
    }
  }
  content += "0 Tr ET Q\n";
  return content;
}

}  // namespace

Bytes add_ocr_text_layer(Bytes pdf,
                         const std::vector<payload::OcrPageBoxes>& page_boxes) {
  PdfDocument document = load_document(std::move(pdf));
  EmbeddedFonts fonts(document);
  const std::vector<PdfObject> pages = document.pages();
  for (const payload::OcrPageBoxes& pair : page_boxes) {
    if (pair.page == 0 || pair.page > pages.size() || pair.boxes.empty()) continue;
    PdfObject page = pages[pair.page - 1];
    const PageBox crop = page_crop_box(page);
    const int rotation = page_rotation(page);
    add_helvetica_font_resource(document, page);
    append_page_content(document, page, page_layer(pair.boxes, crop, rotation, fonts, page));
  }
  fonts.finish();
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
