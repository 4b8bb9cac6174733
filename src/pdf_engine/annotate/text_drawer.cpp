// Text the user types onto a page, and edits of a line the page already
// shows: the old line is taken out of the content, then the new text is drawn
// wrapped and aligned in the mark's box, upright as the user sees the page.
#include <algorithm>
#include <cmath>

#include "pdf_engine/annotate/annotation_resources.h"
#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/annotate/mark_text.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/redact/text_erase.h"

namespace rz::engine {
namespace {

bool flag(const std::optional<bool>& value) {
  return value.value_or(false);
}

}  // namespace

std::vector<std::string> wrap_text_lines(std::string_view text, std::string_view face, float size, float width) {
  return wrap_mark_text(text, MarkFont{std::string(face), {}}, size, width, false);
}

DrawOutcome draw_text(DrawContext& c) {
  const rz::payload::AnnotationItem& item = c.item;
  const std::string text = item.text.value_or(std::string());
  const float size = number_or(item.font_size, 14.0f);

  MappedRect erase_box = c.rect;
  if (item.orig_x && item.orig_y && item.orig_width && item.orig_height) {
    const auto mapped = map_box(c.frame, *item.orig_x, *item.orig_y, *item.orig_width, *item.orig_height);
    if (mapped) erase_box = *mapped;
  }
  bool removed = false;
  if (item.original_text) removed = erase_text_in_box(c.state.document, c.frame.page, erase_box).erased();

  std::string& out = c.frame.content;
  out += "q ";
  if (!removed && flag(item.opaque_bg)) {
    const Rgb bg = item.bg_color ? parse_hex_color(*item.bg_color) : Rgb{1, 1, 1};
    // Symmetric about the box, so it needs no turning on a rotated page.
    append_template(
        out, "{:.3} {:.3} {:.3} rg {:.2} {:.2} {:.2} {:.2} re f ",
        {bg.r, bg.g, bg.b, erase_box.llx - 2, erase_box.lly - 2, erase_box.pw + 4, erase_box.ph + 4});
  }
  if (trim_unicode_white_space(text).empty()) {
    out += "Q\n";
    return DrawOutcome::Drawn;
  }

  // Wrapped to the box as the user sees it, so lines run along the seen page,
  // by the widths of the face the text is set in.
  const UprightBox b = seen_box(c);
  const bool bold = flag(item.bold), italic = flag(item.italic);
  const std::string family = item.font_family.value_or("Helvetica");
  const MarkFont font = mark_font(standard_face(family, bold, italic),
                                  annotation_font_resource(c.state.document, c.frame.page, family, bold, italic), text);
  const std::vector<std::string> lines = wrap_mark_text(text, font, size, b.w, false);
  const std::string align = item.text_align.value_or("left");
  open_upright(out, b);
  append_template(out, "{:.3} {:.3} {:.3} rg ", {c.color.r, c.color.g, c.color.b});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float y = b.y + b.h - size - static_cast<float>(i) * size * 1.25f;
    const float est = static_cast<float>(mark_text_width(font, lines[i])) * size;
    float x = b.x;
    if (align == "right") x = b.x + std::max(b.w - est, 0.0f);
    if (align == "center") x = b.x + std::max(b.w - est, 0.0f) * 0.5f;
    append_mark_line(c, font, size, x, y, lines[i], italic);
    if (flag(item.underline) && !lines[i].empty()) {
      append_template(
          out, "{:.3} {:.3} {:.3} RG 0.9 w {:.2} {:.2} m {:.2} {:.2} l S ",
          {c.color.r, c.color.g, c.color.b, x, y - 2, x + std::max(std::min(est, b.w), 8.0f), y - 2});
    }
  }
  close_upright(out, b);
  out += "Q\n";
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
