#pragma once
// The graphics and text state a walk of content keeps while taking text out:
// the transformation, the text line and how far the text position has moved
// along it, and the text parameters, with the operators that change them.
// Nothing here reads the document; fonts come through the caller's lookup.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "pdf_engine/core/content_geometry.h"
#include "pdf_engine/core/font_metrics.h"
#include "pdf_engine/pdf/content_stream.h"

namespace rz::engine::erase {

struct Interval {
  double lo = 0, hi = 0;
  void shift(double by) { lo += by, hi += by; }
  void widen(const Interval& by) { lo += by.lo, hi += by.hi; }
};

Interval sorted(double a, double b);
Interval scaled(const Interval& v, double k);

struct TextState {
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  const FontMetrics* font = nullptr;
};

struct GraphicsState {
  Matrix ctm;
  TextState text;
};

// The `count` numeric operands that end `after` operands before the last one.
// Readers take an operator's operands from the top of the stack, so with too
// many operands the last ones count, as they do on screen.
bool numbers(const rz::pdf::ContentOperation& op, std::size_t count, double* out, std::size_t after = 0);

class ContentState {
 public:
  // The metrics of the font a Tf names in the content's resources.
  using FontLookup = std::function<const FontMetrics*(const std::string& name)>;

  // A form starts with the graphics state, text state included, of the place that draws it.
  ContentState(const Matrix& ctm, const TextState& text) : stack_{{ctm, text}} {}

  // Applies a state operator (q Q cm BT Tm Td TD T* TL Tc Tw Tz Ts Tf); false
  // for any other operator, which leaves the state as it was.
  bool apply(const rz::pdf::ContentOperation& op, const FontLookup& font);
  // The line moves of ' and " before they show their string.
  void next_line_of_quote(const rz::pdf::ContentOperation& op);

  const GraphicsState& graphics() const { return stack_.back(); }
  const TextState& text() const { return stack_.back().text; }
  const Matrix& line() const { return line_; }
  // How far the text position has moved from the line matrix.
  Interval& along_x() { return along_x_; }
  Interval& along_y() { return along_y_; }
  const Interval& along_x() const { return along_x_; }
  const Interval& along_y() const { return along_y_; }
  std::size_t depth() const { return stack_.size(); }

 private:
  void new_line(const Matrix& m);

  std::vector<GraphicsState> stack_;
  Matrix line_;
  Interval along_x_, along_y_;
  // Readers keep the text position with the graphics state, so a Q inside
  // a text object brings back the position of its q.
  struct TextPosition {
    Matrix line;
    Interval along_x, along_y;
  };
  std::vector<TextPosition> saved_positions_;
};

}  // namespace rz::engine::erase
