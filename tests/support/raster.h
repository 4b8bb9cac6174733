#pragma once
// Pages rendered by a second reader (pdftoppm) for checks of what a user sees.

#include <cstdint>
#include <string>

#include "payload/bytes.h"

namespace rz::test {

struct Rgb8 {
  int r = 0, g = 0, b = 0;
};

struct Raster {
  int width = 0;
  int height = 0;
  Bytes rgb;  // rows from the top
  Rgb8 at(int x, int y) const;
  // Whether the pixel is within `tolerance` of the colour on every channel.
  bool near(int x, int y, Rgb8 colour, int tolerance = 40) const;
};

// Renders one page (1-based) at `dpi` (72: one pixel per point). An empty
// raster when the renderer fails.
Raster render_page(const std::string& pdf_path, int page, int dpi = 72);

}  // namespace rz::test
