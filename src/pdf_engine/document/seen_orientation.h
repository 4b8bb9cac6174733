#pragma once
// Pages with a Rotate entry are shown turned clockwise by it. Tools that speak
// of the top, left or a margin mean the page as the user sees it, so they work
// in the "seen frame" and map back into the page's unrotated user space.

#include <array>

#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {

// 0, 90, 180 or 270; a Rotate that is not a multiple of 90 counts as 0.
int seen_rotation(const rz::pdf::PdfObject& page);

struct EdgeMargins {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const EdgeMargins&) const = default;
};

// Margins named after the edges the user sees, renamed after the edges of the
// unrotated page they fall on.
EdgeMargins unrotated_margins(const EdgeMargins& seen, int rotation);

// The box as the user sees it: [0 0 width height] with the origin at the seen
// lower-left corner, and the matrix (a b c d e f, as for "cm") that takes
// points of that frame into the page's unrotated user space.
struct SeenFrame {
  float width = 0, height = 0;
  std::array<float, 6> matrix{1, 0, 0, 1, 0, 0};
};
SeenFrame seen_frame(const PageBox& box, int rotation);

}  // namespace rz::engine
