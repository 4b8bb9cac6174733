#pragma once
// One recognised line of text with its box as fractions of the page image
// (x, y: top-left corner from the left and top edges).

#include <cstdint>
#include <string>
#include <vector>

namespace rz::payload {

struct OcrLineBox {
  std::string text;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The lines recognised on one page (1-based). The same page may come twice.
struct OcrPageBoxes {
  std::uint32_t page = 0;
  std::vector<OcrLineBox> boxes;
};

}  // namespace rz::payload
