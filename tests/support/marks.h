#pragma once
// A mark as the window sends it: its kind, its box in page fractions and its
// text, black, on page 1.

#include <string>

#include "payload/records/annotation.h"

namespace rz::test {

inline rz::payload::AnnotationItem text_mark(const std::string& kind, float x, float y, float w, float h,
                                             const std::string& text) {
  rz::payload::AnnotationItem a;
  a.id = kind;
  a.page = 1;
  a.kind = kind;
  a.x = x, a.y = y, a.width = w, a.height = h;
  a.color = "#000000";
  a.text = text;
  return a;
}

}  // namespace rz::test
