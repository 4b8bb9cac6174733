/*
 * Converts mark positions from fractions of the page as seen into user-space coordinates, and
 * builds a local drawing space that stays upright on a rotated page. A frame is made first and
 * fixes the box, rotation and size that the two mapping functions read. The rectangle from map_box
 * then feeds upright_box, whose result must go unchanged to both open_upright and close_upright,
 * since its turned flag decides whether the q and its matching Q are written.
 */
#include "pdf_engine/annotate/burn_frame.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/numbers.h"

namespace rz::engine {
namespace {

bool finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

PageFrame make_page_frame(const rz::pdf::PdfObject& page) {
  PageFrame frame;
  frame.page = page;
  const PageBox stored = page_crop_box(page);
  // Boxes stored with their corners swapped describe the same rectangle.
  frame.box = {std::min(stored.x0, stored.x1), std::min(stored.y0, stored.y1), std::max(stored.x0, stored.x1),
               std::max(stored.y0, stored.y1)};
  const int rotation = page_rotation(page);
  frame.rotation = (rotation == 90 || rotation == 180 || rotation == 270) ? rotation : 0;
  // The lower limit of 1 keeps an empty or very thin page box from collapsing marks to nothing.
  frame.width = std::max(std::fabs(frame.box.x1 - frame.box.x0), 1.0f);
  frame.height = std::max(std::fabs(frame.box.y1 - frame.box.y0), 1.0f);
  // std::max passes on a NaN given as its first argument, and subtracting huge corners can give
  // infinity, so both cases are caught here.
  if (!std::isfinite(frame.width)) frame.width = 1.0f;
  if (!std::isfinite(frame.height)) frame.height = 1.0f;
  return frame;
}

// On quarter turns the sides swap, because the seen height runs along user x. With rotation 90, a
// 600 by 800 page at the origin and x 0.1, y 0.2, w 0.3, h 0.05, the result is llx 120, lly 80, pw
// 30, ph 240.
std::optional<MappedRect> map_box(const PageFrame& frame, float x, float y, float w, float h) {
  if (!finite({x, y, w, h, frame.box.x0, frame.box.y0})) return std::nullopt;
  const float x1 = frame.box.x0, y1 = frame.box.y0, W = frame.width, H = frame.height;
  MappedRect r;
  switch (frame.rotation) {
    case 90: r = {x1 + y * W, y1 + x * H, h * W, w * H}; break;
    case 180: r = {x1 + (1 - x - w) * W, y1 + y * H, w * W, h * H}; break;
    case 270: r = {x1 + (1 - y - h) * W, y1 + (1 - x - w) * H, h * W, w * H}; break;
    default: r = {x1 + x * W, y1 + H - y * H - h * H, w * W, h * H}; break;
  }
  // Finite inputs can still overflow in the products, so the result is checked too.
  if (!finite({r.llx, r.lly, r.pw, r.ph})) return std::nullopt;
  return r;
}

// Gives the same place as map_box would for a box of zero width and height, so the two switches
// must change together.
std::optional<MappedPoint> map_point(const PageFrame& frame, float px, float py) {
  if (!finite({px, py, frame.box.x0, frame.box.y0})) return std::nullopt;
  const float x1 = frame.box.x0, y1 = frame.box.y0, W = frame.width, H = frame.height;
  MappedPoint p;
  switch (frame.rotation) {
    case 90: p = {x1 + py * W, y1 + px * H}; break;
    case 180: p = {x1 + (1 - px) * W, y1 + py * H}; break;
    case 270: p = {x1 + (1 - py) * W, y1 + (1 - px) * H}; break;
    default: p = {x1 + px * W, y1 + H - py * H}; break;
  }
  if (!finite({p.x, p.y})) return std::nullopt;
  return p;
}

UprightBox upright_box(const PageFrame& frame, const MappedRect& r, float box_bottom) {
  UprightBox box;
  // How far the box's bottom edge lies above the page's visible bottom edge.
  const float seen_height = (frame.rotation == 90 || frame.rotation == 270) ? frame.width : frame.height;
  const float below = (1 - box_bottom) * seen_height;
  if (frame.rotation == 0) {
    // Here the limits are simply the page box's own edges in user space; the fields run floor,
    // ceiling, left, right.
    box = {r.llx, r.lly, r.pw, r.ph, frame.box.y0, frame.box.y1, frame.box.x0, frame.box.x1, false,
           {1, 0, 0, 1, 0, 0}};
    return box;
  }
  box.turned = true;
  box.x = 0;
  box.y = 0;
  box.floor = -below;
  // The viewer turns the page clockwise by its rotation; the matrix turns the
  // local space the same way back. Its columns are where "right" and "up" as
  // seen point in user space, and the origin is the seen lower-left corner.
  switch (frame.rotation) {
    // Continuing the example of map_box, w is 240, h is 30 and the origin is (150, 80); the local
    // corner (240, 30) lands on user (120, 320), the opposite corner of the rectangle.
    case 90:
      box.w = r.ph, box.h = r.pw;
      box.matrix[0] = 0, box.matrix[1] = 1, box.matrix[2] = -1, box.matrix[3] = 0;
      box.matrix[4] = r.llx + r.pw, box.matrix[5] = r.lly;
      break;
    case 180:
      box.w = r.pw, box.h = r.ph;
      box.matrix[0] = -1, box.matrix[1] = 0, box.matrix[2] = 0, box.matrix[3] = -1;
      box.matrix[4] = r.llx + r.pw, box.matrix[5] = r.lly + r.ph;
      break;
    default:  // 270
      box.w = r.ph, box.h = r.pw;
      box.matrix[0] = 0, box.matrix[1] = -1, box.matrix[2] = 1, box.matrix[3] = 0;
      box.matrix[4] = r.llx, box.matrix[5] = r.lly + r.ph;
      break;
  }
  // The page box's corners carried back into local space (the matrix only
  // turns, so its inverse is its transpose).
  const float* m = box.matrix;
  box.left = box.right = box.ceiling = 0;
  // The first corner seeds the limits; starting from 0 would be wrong when the box lies wholly
  // outside the page.
  bool first = true;
  for (const float px : {frame.box.x0, frame.box.x1}) {
    for (const float py : {frame.box.y0, frame.box.y1}) {
      const float u = m[0] * (px - m[4]) + m[1] * (py - m[5]);
      const float v = m[2] * (px - m[4]) + m[3] * (py - m[5]);
      box.left = first ? u : std::min(box.left, u);
      box.right = first ? u : std::max(box.right, u);
      box.ceiling = first ? v : std::max(box.ceiling, v);
      first = false;
    }
  }
  return box;
}

void open_upright(std::string& out, const UprightBox& box) {
  if (!box.turned) return;
  out += "q ";
  // The turning entries are exactly 0, 1 or -1, so they are written as integers and only the
  // offset is rounded.
  for (int i = 0; i < 4; ++i) {
    out += box.matrix[i] == 0 ? "0" : (box.matrix[i] > 0 ? "1" : "-1");
    out += ' ';
  }
  append_fixed(out, box.matrix[4], 2);
  out += ' ';
  append_fixed(out, box.matrix[5], 2);
  out += " cm ";
}

void close_upright(std::string& out, const UprightBox& box) {
  if (box.turned) out += "Q\n";
}

}  // namespace rz::engine
