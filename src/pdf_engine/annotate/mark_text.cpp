/*
 * Chooses the font for a mark's text, measures and wraps the text in it, and writes each line as a
 * text object. The MarkFont from mark_font carries the choice through all these steps, so it
 * should be made from the mark's whole text before any line is measured or drawn.
 */
#include "pdf_engine/annotate/mark_text.h"

#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/core/arabic_order.h"
#include "pdf_engine/core/font_metrics.h"
#include "pdf_engine/core/line_wrap.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {

MarkFont mark_font(std::string face, std::string resource, std::string_view text) {
  MarkFont font{std::move(face), std::move(resource)};
  font.primary = unicode_face_for(font.face);
  font.unicode = needs_unicode_font(text, font.primary);
  return font;
}

// Unicode text is measured in the same reordered form that append_mark_line draws, so both work on
// the same sequence.
double mark_text_width(const MarkFont& font, std::string_view utf8) {
  return font.unicode ? unicode_text_width(font.primary, arabic_drawn_order(utf8)) : standard_text_width(font.face, utf8);
}

std::vector<std::string> wrap_mark_text(std::string_view text, const MarkFont& font, float size, float width,
                                        bool break_long_words) {
  // Widths come per unit of font size; multiplying by the size makes them points, comparable with
  // `width`.
  const TextMeasure measure = [&](std::string_view piece) { return mark_text_width(font, piece) * size; };
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph =
        trim_unicode_white_space(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (paragraph.empty()) {
      lines.emplace_back();
    } else {
      for (std::string& line : fill_lines(split_words(paragraph), measure, width, break_long_words)) {
        lines.push_back(std::move(line));
      }
    }
    if (end == std::string_view::npos) break;
    // After a final line feed this equals the text's length, which find and substr accept, so
    // "a\n" gives "a" and an empty line.
    start = end + 1;
  }
  return lines;
}

void append_mark_line(DrawContext& c, const MarkFont& font, float size, float x, float y, std::string_view utf8,
                      bool slant) {
  std::string& out = c.frame.content;
  // `slant` has no effect in this branch; any lean must come from the font behind the resource.
  if (!font.unicode) {
    append_template(out, "BT /{} {:.1} Tf {:.2} {:.2} Td ({}) Tj ET ", {font.resource, size, x, y, encode_pdf_text(utf8)});
    return;
  }
  // tan 12 degrees, the lean of the standard oblique faces.
  if (slant) {
    // Tm is used because Td can only move, not skew; a point 10 units above the baseline shifts
    // 2.13 to the right.
    append_template(out, "BT 1 0 0.213 1 {:.2} {:.2} Tm ", {x, y});
  } else {
    append_template(out, "BT {:.2} {:.2} Td ", {x, y});
  }
  out += show_unicode_text(c.state.fonts, font.primary, arabic_drawn_order(utf8), format_fixed(size, 1),
                           [&](UnicodeFace face) { return embedded_font_resource(c.state.fonts, c.frame.page, face); });
  out += "ET ";
}

}  // namespace rz::engine
