/*
 * Replays content operators onto a stack of graphics states, with the text line and the movement
 * along it held beside the stack. Each operator goes through apply(). For ' and " the caller runs
 * next_line_of_quote() before the string is shown. Both read operands with numbers() and start
 * lines through new_line(), which also zeroes the movement.
 */
#include "pdf_engine/redact/text_state.h"

#include <cmath>

namespace rz::engine::erase {

using rz::pdf::ContentOperation;

Interval sorted(double a, double b) {
  return a <= b ? Interval{a, b} : Interval{b, a};
}
Interval scaled(const Interval& v, double k) {
  // A negative factor swaps the ends, so they are sorted again: {1, 3} times -2 gives {-6, -2}.
  return sorted(v.lo * k, v.hi * k);
}

bool numbers(const ContentOperation& op, std::size_t count, double* out, std::size_t after) {
  if (op.operands.size() < count + after) return false;
  const std::size_t first = op.operands.size() - after - count;
  for (std::size_t i = 0; i < count; ++i) {
    if (!op.operands[first + i].is_number()) return false;
    out[i] = op.operands[first + i].number_value();
  }
  return true;
}

void ContentState::new_line(const Matrix& m) {
  line_ = m;
  along_x_ = along_y_ = {};
}

bool ContentState::apply(const ContentOperation& op, const FontLookup& font) {
  GraphicsState& g = stack_.back();
  const std::string& name = op.op;
  double v[6];
  if (name == "q") {
    // g refers into stack_, and this push may reallocate it, so g must not be used afterwards.
    stack_.push_back(g);
    saved_positions_.push_back({line_, along_x_, along_y_});
  } else if (name == "Q") {
    // The bottom state is never popped, so back() stays valid and an unmatched Q does nothing.
    // saved_positions_ holds one entry fewer than stack_.
    if (stack_.size() > 1) {
      stack_.pop_back();
      line_ = saved_positions_.back().line;
      along_x_ = saved_positions_.back().along_x;
      along_y_ = saved_positions_.back().along_y;
      saved_positions_.pop_back();
    }
  } else if (name == "cm") {
    if (numbers(op, 6, v)) g.ctm = multiply({v[0], v[1], v[2], v[3], v[4], v[5]}, g.ctm);
  } else if (name == "BT") {
    new_line({});
  } else if (name == "Tm") {
    if (numbers(op, 6, v)) new_line({v[0], v[1], v[2], v[3], v[4], v[5]});
  } else if (name == "Td" || name == "TD") {
    if (numbers(op, 2, v)) {
      new_line(multiply({1, 0, 0, 1, v[0], v[1]}, line_));
      // TD 0 -14 sets a leading of 14, so a following T* moves by -14 again.
      if (name == "TD") g.text.leading = -v[1];
    }
  } else if (name == "T*") {
    new_line(multiply({1, 0, 0, 1, 0, -g.text.leading}, line_));
  } else if (name == "TL" || name == "Tc" || name == "Tw" || name == "Tz" || name == "Ts") {
    if (numbers(op, 1, v) && std::isfinite(v[0])) {
      if (name == "TL") g.text.leading = v[0];
      if (name == "Tc") g.text.char_spacing = v[0];
      if (name == "Tw") g.text.word_spacing = v[0];
      if (name == "Tz") g.text.scale = v[0] / 100.0;
      if (name == "Ts") g.text.rise = v[0];
    }
  } else if (name == "Tf") {
    const std::size_t n = op.operands.size();
    if (n >= 2 && op.operands[n - 2].is_name() && op.operands[n - 1].is_number()) {
      g.text.font = font(op.operands[n - 2].name_value());
      g.text.size = op.operands[n - 1].number_value();
      if (!std::isfinite(g.text.size)) g.text.size = 0;
    }
  } else {
    return false;
  }
  return true;
}

void ContentState::next_line_of_quote(const ContentOperation& op) {
  GraphicsState& g = stack_.back();
  double v[2];
  // With three operands the two numbers are at 0 and 1; after = 1 skips the string.
  if (op.op == "\"" && numbers(op, 2, v, 1)) {
    g.text.word_spacing = v[0];
    g.text.char_spacing = v[1];
  }
  new_line(multiply({1, 0, 0, 1, 0, -g.text.leading}, line_));
}

}  // namespace rz::engine::erase
