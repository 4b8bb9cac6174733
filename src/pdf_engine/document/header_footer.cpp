/*
 * Draws each page's texts as one content stream appended to the page. The slots are placed in the
 * frame the user sees, either the box itself or, on a rotated page, a frame mapped onto it by a
 * matrix, so one layout serves both. The Helvetica resource is added before a page's stream is
 * built, and the shared fonts are finished after the last page and before saving.
 */
#include "pdf_engine/document/header_footer.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/document/seen_orientation.h"

namespace rz::engine {
namespace {

// The search resumes after the inserted text, so a replacement containing `from` is not expanded
// again. `from` must not be empty, or the loop would never end.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string expand_page_placeholders(std::string_view text, std::uint32_t page, std::uint32_t total) {
  std::string out(text);
  replace_all(out, "{page}", std::to_string(page));
  replace_all(out, "{total}", std::to_string(total));
  return out;
}

std::string header_footer_content(const rz::payload::HeaderFooterOptions& options, std::uint32_t page,
                                  std::uint32_t total, const PageBox& box, int rotation,
                                  const UnicodeStamp* unicode) {
  // NaN would pass through std::clamp unchanged, so it is caught first; 3 becomes 7 and 30 becomes
  // 24.
  const float size = std::isnan(options.font_size) ? 7.0f : std::clamp(options.font_size, 7.0f, 24.0f);
  std::string out = "q ";
  float x1 = box.x0, y1 = box.y0, x2 = box.x1, y2 = box.y1;
  if (rotation != 0) {
    // Lay the slots out in the frame the user sees and map that frame onto the page.
    const SeenFrame frame = seen_frame(box, rotation);
    for (std::size_t i = 0; i < 6; ++i) {
      append_fixed(out, frame.matrix[i], i < 4 ? 0 : 2);
      out += ' ';
    }
    out += "cm ";
    // After `cm` the frame's corner is the origin, so the box's own offsets no longer apply.
    x1 = 0, y1 = 0, x2 = frame.width, y2 = frame.height;
  }
  out += "0.25 0.25 0.25 rg ";

  std::string footer_center = options.footer_center;
  // Text typed into the centre footer wins over the automatic page number.
  if (options.include_page_numbers && trim_unicode_white_space(footer_center).empty()) {
    footer_center = "Page " + std::to_string(page) + " of " + std::to_string(total);
  }
  enum class Align { Left, Center, Right };
  struct Slot {
    const std::string& text;
    Align align;
    bool top;
  };
  const Slot slots[] = {
      {options.header_left, Align::Left, true},    {options.header_center, Align::Center, true},
      {options.header_right, Align::Right, true},  {options.footer_left, Align::Left, false},
      {footer_center, Align::Center, false},       {options.footer_right, Align::Right, false},
  };
  const float margin = x1 + 36;
  for (const Slot& slot : slots) {
    const std::string text = expand_page_placeholders(slot.text, page, total);
    if (text.empty()) continue;
    const StampedText shown = stamped_text(unicode, text, size);
    const float width = shown.width;
    // With x from 0 to 612, a text 100 wide starts at 256 centred and at 476 right-aligned. One
    // 700 wide would centre at -44, so the margin of 36 holds and it runs past the right edge.
    float x = margin;
    if (slot.align == Align::Center) x = std::max(margin, x1 + (std::abs(x2 - x1) - width) * 0.5f);
    if (slot.align == Align::Right) x = std::max(margin, x2 - 36 - width);
    const float y = slot.top ? y2 - 24 : y1 + 18;
    // BT resets the text position, so each slot's Td takes absolute coordinates, not an offset
    // from the previous slot.
    out += "BT ";
    if (shown.unicode_show.empty()) {
      out += "/QuorvaF1 ";
      append_fixed(out, size, 1);
      out += " Tf ";
    }
    append_fixed(out, x, 2);
    out += ' ';
    append_fixed(out, y, 2);
    out += " Td ";
    if (shown.unicode_show.empty()) {
      out += '(';
      out += encode_pdf_text(text);
      out += ") Tj ";
    } else {
      out += shown.unicode_show;
    }
    out += "ET ";
  }
  out += "Q\n";
  return out;
}

std::uint32_t add_header_footer_file(const std::string& input_path, const std::string& output_path,
                                     const rz::payload::HeaderFooterOptions& options) {
  PdfDocument document = load_document_file(input_path);
  EmbeddedFonts fonts(document);
  auto pages = document.pages();
  const auto total = static_cast<std::uint32_t>(pages.size());
  for (std::uint32_t number = 1; number <= total; ++number) {
    rz::pdf::PdfObject& page = pages[number - 1];
    add_helvetica_font_resource(document, page);
    const UnicodeStamp unicode{fonts, page};
    append_page_content(document, page,
                        header_footer_content(options, number, total, page_crop_box(page), seen_rotation(page), &unicode));
  }
  fonts.finish();
  save_document_to_path(document, output_path);
  return total;
}

}  // namespace rz::engine
