#include "pdf_engine/document/seen_orientation.h"

namespace rz::engine {

int seen_rotation(const rz::pdf::PdfObject& page) {
  const int rotation = page_rotation(page);
  return rotation % 90 == 0 ? rotation : 0;
}

// Turning a page clockwise by 90 puts its left edge on top, its top edge on
// the right, its right edge at the bottom and its bottom edge on the left.
EdgeMargins unrotated_margins(const EdgeMargins& seen, int rotation) {
  switch (rotation) {
    case 90: return {.left = seen.top, .right = seen.bottom, .top = seen.right, .bottom = seen.left};
    case 180: return {.left = seen.right, .right = seen.left, .top = seen.bottom, .bottom = seen.top};
    case 270: return {.left = seen.bottom, .right = seen.top, .top = seen.left, .bottom = seen.right};
    default: return seen;
  }
}

SeenFrame seen_frame(const PageBox& box, int rotation) {
  const float w = box.width(), h = box.height();
  switch (rotation) {
    // Seen lower-left corner and the directions of the seen x and y axes.
    case 90: return {h, w, {0, 1, -1, 0, box.x1, box.y0}};
    case 180: return {w, h, {-1, 0, 0, -1, box.x1, box.y1}};
    case 270: return {h, w, {0, -1, 1, 0, box.x0, box.y1}};
    default: return {w, h, {1, 0, 0, 1, box.x0, box.y0}};
  }
}

}  // namespace rz::engine
