// Redaction: what lies under the box is taken out of the document (text
// strings, image pixels, in the page and in the forms it draws), then the box
// is filled, with an optional label. A redaction that cannot remove what it
// covers fails; it is never saved as a cover over content still in the file.
#include <algorithm>
#include <cmath>

#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/annotate/mark_text.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/redact/text_erase.h"

namespace rz::engine {

DrawOutcome draw_redact(DrawContext& c) {
  // A box without area shows no fill, so it must not take anything out either:
  // the user would lose text with nothing on the page to say so.
  if (!(std::fabs(c.rect.pw) > 0) || !(std::fabs(c.rect.ph) > 0)) return DrawOutcome::Skipped;
  redact_content_in_box(c.state.document, c.frame.page, c.item.page, c.frame.content, c.rect, c.color);
  std::string& out = c.frame.content;
  append_template(out, "q {:.3} {:.3} {:.3} rg {:.2} {:.2} {:.2} {:.2} re f ",
                  {c.color.r, c.color.g, c.color.b, c.rect.llx, c.rect.lly, c.rect.pw, c.rect.ph});
  const std::string_view label = c.item.text ? trim_unicode_white_space(*c.item.text) : std::string_view();
  if (!label.empty()) {
    // The label reads upright as the user sees the page.
    const UprightBox b = seen_box(c);
    const float size = std::min(std::max(b.h * 0.55f, 7.0f), 14.0f);
    const double grey = (c.color.r + c.color.g + c.color.b > 1.8f) ? 0.1 : 1.0;
    open_upright(out, b);
    append_template(out, "{:.2} {:.2} {:.2} rg ", {grey, grey, grey});
    append_mark_line(c, mark_font("Helvetica", "QuorvaF1", label), size, b.x + 4.0f,
                     b.y + (b.h - size) * 0.5f + 1.5f, label);
    close_upright(out, b);
  }
  out += "Q\n";
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
