#pragma once
// Where a mark goes on its page. Marks arrive in fractions of the page as the
// viewer shows it (after the page's rotation, origin top-left, y down); the
// frame turns them into the page's own user space. All geometry is 32-bit.

#include <optional>
#include <string>

#include "pdf_engine/core/mapped_rect.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine {

struct PageFrame {
  rz::pdf::PdfObject page;
  // The crop box with its corners put in order (x0 <= x1, y0 <= y1).
  PageBox box;
  // 0, 90, 180 or 270; any other stored rotation is drawn as 0.
  int rotation = 0;
  float width = 1;   // W = max(|x1 - x0|, 1)
  float height = 1;  // H = max(|y1 - y0|, 1)
  // Operator text collected for the page; appended as one new stream.
  std::string content;
};

PageFrame make_page_frame(const rz::pdf::PdfObject& page);

struct MappedPoint {
  float x = 0, y = 0;
};

// Nothing when a value in or out is not finite: such a mark is not drawn.
std::optional<MappedRect> map_box(const PageFrame& frame, float x, float y, float w, float h);
std::optional<MappedPoint> map_point(const PageFrame& frame, float px, float py);

// A box as the user sees it, for drawing that must come out upright on a
// rotated page. Drawers draw in a local space whose origin is the box's
// lower-left corner as seen (x to the right, y up, as seen); `open_upright`
// writes the save and the matrix that carries that space onto the page.
// On an unturned page the local space is user space itself and nothing is
// written, so the box is (llx, lly, pw, ph).
struct UprightBox {
  float x = 0, y = 0, w = 0, h = 0;
  // The lowest local y still on the page (the page's visible bottom edge).
  float floor = 0;
  // The page's other visible edges in local space: top, left and right.
  float ceiling = 0, left = 0, right = 0;
  bool turned = false;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
};

// `box_bottom` is the box's bottom edge in page fractions (y + height), used
// for the floor.
UprightBox upright_box(const PageFrame& frame, const MappedRect& rect, float box_bottom);
void open_upright(std::string& out, const UprightBox& box);
void close_upright(std::string& out, const UprightBox& box);

}  // namespace rz::engine
