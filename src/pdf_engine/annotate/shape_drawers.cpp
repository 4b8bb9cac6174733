// Outlines, lines, fills and form marks. On a rotated page they are drawn in
// the box as the user sees it, so an underline stays under the text and a
// tick stays upright.
#include "pdf_engine/annotate/annotation_resources.h"
#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"

namespace rz::engine {

// The outline follows the box edge, and a PDF stroke is centred on its path, so half the line
// width falls outside the box. The colour and width are set inside q ... Q, which ends before
// close_upright, so they do not carry over into later content.
DrawOutcome draw_rect(DrawContext& c) {
  const float sw = number_or(c.item.stroke_width, 2.0f);
  const UprightBox b = seen_box(c);
  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out, "q {:.3} {:.3} {:.3} RG {:.2} w {:.2} {:.2} {:.2} {:.2} re S Q\n",
                  {c.color.r, c.color.g, c.color.b, sw, b.x, b.y, b.w, b.h});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_ellipse(DrawContext& c) {
  const float sw = number_or(c.item.stroke_width, 2.0f);
  const UprightBox b = seen_box(c);
  // k is the control-point distance, as a fraction of the radius, that makes a Bezier curve follow
  // a quarter of an ellipse closely.
  const float rx = b.w * 0.5f, ry = b.h * 0.5f, cx = b.x + rx, cy = b.y + ry, k = 0.5522847f;
  std::string& out = c.frame.content;
  open_upright(out, b);
  // Four quarter curves, counter-clockwise from the rightmost point and back to it. For a 100 x 50
  // box at the origin the path starts at (100, 25), and its first curve has control points (100,
  // 38.81) and (77.61, 50) and ends at the top, (50, 50).
  append_template(out,
                  "q {:.3} {:.3} {:.3} RG {:.2} w {:.2} {:.2} m "
                  "{:.2} {:.2} {:.2} {:.2} {:.2} {:.2} c {:.2} {:.2} {:.2} {:.2} {:.2} {:.2} c "
                  "{:.2} {:.2} {:.2} {:.2} {:.2} {:.2} c {:.2} {:.2} {:.2} {:.2} {:.2} {:.2} c S Q\n",
                  {c.color.r,   c.color.g, c.color.b, sw,          cx + rx,     cy,      cx + rx, cy + k * ry,
                   cx + k * rx, cy + ry,   cx,        cy + ry,     cx - k * rx, cy + ry, cx - rx, cy + k * ry,
                   cx - rx,     cy,        cx - rx,   cy - k * ry, cx - k * rx, cy - ry, cx,      cy - ry,
                   cx + k * rx, cy - ry,   cx + rx,   cy - k * ry, cx + rx,     cy});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_ink(DrawContext& c) {
  const auto& points = c.item.points;
  // One point gives no segment to stroke.
  if (!points || points->size() < 2) return DrawOutcome::Skipped;
  std::vector<MappedPoint> mapped;
  mapped.reserve(points->size());
  for (const auto& p : *points) {
    const auto m = map_point(c.frame, p.x, p.y);
    // One point that cannot be mapped drops the whole stroke. Mapping is finished before the
    // content is touched, so a skipped mark leaves no unclosed q behind.
    if (!m) return DrawOutcome::Skipped;
    mapped.push_back(*m);
  }
  const float sw = number_or(c.item.stroke_width, 2.5f);
  std::string& out = c.frame.content;
  append_template(out, "q {:.3} {:.3} {:.3} RG {:.2} w 1 J 1 j ", {c.color.r, c.color.g, c.color.b, sw});
  // The first point opens the path and the others extend it, so the whole stroke is one path and
  // its joins are rounded.
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    append_template(out, i == 0 ? "{:.2} {:.2} m " : "{:.2} {:.2} l ", {mapped[i].x, mapped[i].y});
  }
  out += "S Q\n";
  return DrawOutcome::Drawn;
}

DrawOutcome draw_highlight(DrawContext& c) {
  const float opacity = clamp_opacity(number_or(c.item.opacity, 0.35f), 0.35f);
  // The graphics state is obtained for this page first, because the content below has to call it
  // by the returned name.
  const std::string state = opacity_state_resource(c.state.document, c.frame.page, opacity);
  const UprightBox b = seen_box(c);
  std::string& out = c.frame.content;
  open_upright(out, b);
  // The gs operator sits inside q ... Q, so the opacity ends with this fill.
  append_template(out, "q /{} gs {:.3} {:.3} {:.3} rg {:.2} {:.2} {:.2} {:.2} re f Q\n",
                  {state, c.color.r, c.color.g, c.color.b, b.x, b.y, b.w, b.h});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

namespace {

// A horizontal line across the box, at a fraction of its height from the bottom: with b.y 100 and
// b.h 20, a fraction of 0.5 gives y 110.
DrawOutcome draw_line_at(DrawContext& c, float height_fraction) {
  const float sw = number_or(c.item.stroke_width, 2.0f);
  const UprightBox b = seen_box(c);
  // The bottom edge is taken directly rather than multiplied out, so a height that is not finite
  // cannot turn y into NaN.
  const float y = height_fraction == 0.0f ? b.y : b.y + b.h * height_fraction;
  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out, "q {:.3} {:.3} {:.3} RG {:.2} w {:.2} {:.2} m {:.2} {:.2} l S Q\n",
                  {c.color.r, c.color.g, c.color.b, sw, b.x, y, b.x + b.w, y});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

}  // namespace

DrawOutcome draw_underline(DrawContext& c) {
  return draw_line_at(c, 0.0f);
}
DrawOutcome draw_strikethrough(DrawContext& c) {
  return draw_line_at(c, 0.5f);
}

DrawOutcome draw_cross(DrawContext& c) {
  const float sw = number_or(c.item.stroke_width, 2.4f);
  const UprightBox b = seen_box(c);
  std::string& out = c.frame.content;
  open_upright(out, b);
  // Both diagonals are inset by 18% of the box: in a 100 x 100 box at the origin they run (18, 18)
  // to (82, 82) and (82, 18) to (18, 82). The round caps reach half a line width beyond those
  // ends.
  append_template(
      out, "q {:.3} {:.3} {:.3} RG {:.2} w 1 J {:.2} {:.2} m {:.2} {:.2} l {:.2} {:.2} m {:.2} {:.2} l S Q\n",
      {c.color.r, c.color.g, c.color.b, sw, b.x + 0.18f * b.w, b.y + 0.18f * b.h, b.x + 0.82f * b.w,
       b.y + 0.82f * b.h, b.x + 0.82f * b.w, b.y + 0.18f * b.h, b.x + 0.18f * b.w, b.y + 0.82f * b.h});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_checkmark(DrawContext& c) {
  const float sw = number_or(c.item.stroke_width, 2.6f);
  const UprightBox b = seen_box(c);
  std::string& out = c.frame.content;
  open_upright(out, b);
  // In a 100 x 100 box at the origin the tick runs (15, 48), (42, 18), (88, 84). It is one path,
  // so the low corner gets a round join.
  append_template(out,
                  "q {:.3} {:.3} {:.3} RG {:.2} w 1 J 1 j {:.2} {:.2} m {:.2} {:.2} l {:.2} {:.2} l S Q\n",
                  {c.color.r, c.color.g, c.color.b, sw, b.x + 0.15f * b.w, b.y + 0.48f * b.h,
                   b.x + 0.42f * b.w, b.y + 0.18f * b.h, b.x + 0.88f * b.w, b.y + 0.84f * b.h});
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_checkbox(DrawContext& c) {
  // Only the exact text "0" leaves the box unticked; a missing or empty text ticks it.
  const bool ticked = !(c.item.text && *c.item.text == "0");
  const UprightBox b = seen_box(c);
  std::string& out = c.frame.content;
  open_upright(out, b);
  // The white fill hides what lies under the box. The q stays open, so the tick inherits the
  // stroke colour, and the Q below closes it whether or not a tick is drawn.
  append_template(out, "q 1 1 1 rg {:.3} {:.3} {:.3} RG 1.4 w {:.2} {:.2} {:.2} {:.2} re B ",
                  {c.color.r, c.color.g, c.color.b, b.x, b.y, b.w, b.h});
  if (ticked) {
    append_template(out, "2.2 w 1 J 1 j {:.2} {:.2} m {:.2} {:.2} l {:.2} {:.2} l S ",
                    {b.x + 0.18f * b.w, b.y + 0.48f * b.h, b.x + 0.42f * b.w, b.y + 0.2f * b.h,
                     b.x + 0.84f * b.w, b.y + 0.82f * b.h});
  }
  out += "Q\n";
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
