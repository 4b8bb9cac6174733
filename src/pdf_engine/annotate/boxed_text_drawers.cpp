// Sticky notes and text fields: a box holding the typed text wrapped as the
// window shows it (same size, padding and line height), so a burned page
// shows every word the user saw and nothing runs past the box or the page.
#include <algorithm>

#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/annotate/mark_text.h"

namespace rz::engine {
namespace {

// The window's note: 11-point text, lines 1.3 apart, inside a 1-point border
// and a padding of 6 points at the sides and 4 above and below.
constexpr float kNoteSize = 11.0f;
constexpr float kNoteLineHeight = 1.3f;
constexpr float kNoteInsetX = 7.0f;
constexpr float kNoteInsetY = 5.0f;
// The window's text field: lines 1.25 apart, 1-point border and 4 points of
// padding at the sides.
constexpr float kFieldLineHeight = 1.25f;
constexpr float kFieldInsetX = 5.0f;
// The smallest size a note's text is set in to fit a page shorter than it.
constexpr float kSmallestNoteSize = 4.0f;

// Where the window puts the first baseline below the top of a line box: half
// the leading plus the ascent of the sans face it shows (Arial's metrics,
// which Helvetica shares).
float first_baseline(float size, float line_height) {
  return (line_height * size - 1.117f * size) * 0.5f + 0.905f * size;
}

}  // namespace

DrawOutcome draw_note(DrawContext& c) {
  const std::string label = c.item.text ? *c.item.text : std::string("Note");
  const UprightBox b = seen_box(c);
  const MarkFont font = mark_font("Helvetica", "QuorvaF1", label);
  // At least 120 points wide; text fills the box drawn, which is the box the
  // window shows unless that is narrower.
  const float bw = std::max(b.w, 120.0f);
  // The note grows downwards to hold every line; only a note taller than the
  // whole page is set smaller.
  float size = kNoteSize;
  std::vector<std::string> lines;
  float bh = 0;
  for (;; size -= 0.5f) {
    lines = wrap_mark_text(label, font, size, bw - 2 * kNoteInsetX, true);
    const float text_height = static_cast<float>(lines.size()) * size * kNoteLineHeight + 2 * kNoteInsetY;
    bh = std::max({b.h, 36.0f, text_height});
    if (bh <= b.ceiling - b.floor || size <= kSmallestNoteSize) break;
  }
  // It hangs down from the mark's top edge, pushed up to stay on the page, and
  // pushed left where the page ends to its right.
  float by = std::max(b.y + b.h - bh, b.floor);
  if (by + bh > b.ceiling) by = std::max(b.ceiling - bh, b.floor);
  float bx = b.x;
  if (bx + bw > b.right) bx = std::max(b.right - bw, b.left);

  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out, "q 1.0 0.96 0.65 rg 0.85 0.65 0.10 RG 1 w {:.2} {:.2} {:.2} {:.2} re B 0.15 0.15 0.15 rg ",
                  {bx, by, bw, bh});
  const float pitch = size * kNoteLineHeight;
  const float top = by + bh - kNoteInsetY - first_baseline(size, kNoteLineHeight);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    append_mark_line(c, font, size, bx + kNoteInsetX, top - static_cast<float>(i) * pitch, lines[i]);
  }
  out += "Q\n";
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_textfield(DrawContext& c) {
  const std::string label = c.item.text ? *c.item.text : std::string();
  const float size = number_or(c.item.font_size, 11.0f);
  const UprightBox b = seen_box(c);
  const MarkFont font = mark_font("Helvetica", "QuorvaF1", label);
  const std::vector<std::string> lines = wrap_mark_text(label, font, size, b.w - 2 * kFieldInsetX, true);
  const float pitch = size * kFieldLineHeight;
  const float n = static_cast<float>(lines.size());
  // One line keeps the box; more make it grow downwards, pushed up to stay
  // on the page, with the lines centred in it as the window centres them.
  const float bh = lines.size() > 1 ? std::max(b.h, n * pitch + 2) : b.h;
  const float by = lines.size() > 1 ? std::max(b.y + b.h - bh, b.floor) : b.y;
  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out,
                  "q 0.96 0.98 1.0 rg 0.25 0.45 0.78 RG 1 w {:.2} {:.2} {:.2} {:.2} re B {:.3} {:.3} {:.3} rg ",
                  {b.x, by, b.w, bh, c.color.r, c.color.g, c.color.b});
  const float top = by + (bh - size) * 0.5f + 2.0f + (n - 1) * pitch * 0.5f;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    append_mark_line(c, font, size, b.x + kFieldInsetX, top - static_cast<float>(i) * pitch, lines[i]);
  }
  out += "Q\n";
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
