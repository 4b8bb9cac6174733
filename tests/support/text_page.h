#pragma once
// Page images with known text for OCR tests and benchmarks: lines of Helvetica
// on a PDF page, rendered by pdftoppm.

#include <string>
#include <vector>

#include "payload/bytes.h"

namespace rz::test {

struct TextPageLayout {
  int width_pt = 595;
  int height_pt = 842;
  int font_size = 24;
  int left_pt = 72;
  int top_pt = 72;      // from the top edge to the first line's baseline
  int leading_pt = 40;  // baseline to baseline
};

// PNG bytes of the page rendered at `dpi` (RGB, white background). Throws
// std::runtime_error when pdftoppm fails.
Bytes render_text_page_png(const std::vector<std::string>& lines, const TextPageLayout& layout, int dpi);

}  // namespace rz::test
