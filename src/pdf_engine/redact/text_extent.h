#pragma once
// Where shown text is drawn: the extent of a string along its line, its
// glyphs one by one, and whether text or an image reaches into the box.

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pdf_engine/redact/text_state.h"

namespace rz::engine::erase {

// What showing one string does: how far it moves the text position, whether
// that distance is known exactly, and where along the line (from its start)
// its glyphs are drawn. A glyph is drawn from its origin over its width,
// whatever the spacing does: with a negative Tc, a Tz below zero or a TJ
// number that moves back, glyphs reach past the advance, or before the start.
struct Advance {
  Interval distance;
  Interval drawn{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  bool exact = true;
};

// The glyph box of a width along the line, under size and horizontal scaling.
Interval glyph_box(double width, const TextState& t, bool vertical);
// The metrics of a font that cannot be read (and of no font at all).
const FontMetrics& unknown_font();
Advance advance_of(const TextState& t, const std::string& bytes);

// One glyph of a string: its bytes, how far it moves the text position, and
// where it is drawn from that position.
struct Glyph {
  std::size_t begin = 0, length = 0;
  double advance = 0;
  Interval box;
};

// The glyphs of a string, when every width is known and the text runs
// horizontally; nothing otherwise.
std::optional<std::vector<Glyph>> glyphs_of(const TextState& t, const std::string& bytes);

// The reach tests against one box. Where text cannot be placed, a redaction
// takes it; an edit of text leaves it.
class TextReach {
 public:
  TextReach(const Rect& box, bool redact) : box_(box), redact_(redact) {}

  const Rect& box() const { return box_; }
  bool redact() const { return redact_; }

  // Whether text drawn over `quad` reaches into the box.
  bool meets(const std::array<Point, 4>& quad) const;
  bool inline_image_meets(const Matrix& ctm) const;
  bool wholly_inside(const std::array<Point, 4>& quad) const;

  // Whether drawing along the line from `from` to `to`, with glyphs drawn
  // over `drawn` (text space before the line matrix; the current line
  // position included) reaches into the box. A redaction takes what cannot
  // be placed at all (numbers too large to be finite).
  bool reaches(const ContentState& state, const Interval& from, const Interval& to,
               const Interval& drawn) const;
  // Whether a string showing `advance` from the current position may reach
  // into the box; moves the position past it.
  bool show(ContentState& state, const Advance& advance) const;

 private:
  Rect box_;
  bool redact_;
};

}  // namespace rz::engine::erase
