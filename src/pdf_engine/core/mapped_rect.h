#pragma once
// A box of a page as a mark places it, shared by the burn-in frame that maps
// it and the redaction that takes content out from under it.

namespace rz::engine {

// A rectangle in user space: lower-left corner, width and height.
struct MappedRect {
  float llx = 0, lly = 0, pw = 0, ph = 0;
};

}  // namespace rz::engine
