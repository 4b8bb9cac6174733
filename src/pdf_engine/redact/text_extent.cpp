/*
 * Works out where shown strings lie and whether they reach into the box. advance_of measures a
 * string as intervals, so an unknown width widens the result instead of ending the work, while
 * glyphs_of gives one definite value per glyph or nothing at all. TextReach carries extents
 * measured along the line through the line matrix and the CTM, then tests them against the box.
 * show also moves the position held in the state, so strings have to be passed to it once each and
 * in content order; reaches leaves the position alone.
 */
#include "pdf_engine/redact/text_extent.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine::erase {

using rz::pdf::PdfObject;

Interval glyph_box(double width, const TextState& t, bool vertical) {
  // A negative font size makes the box run backwards, hence the sorting. Horizontal scaling does
  // not apply along a vertical line.
  const Interval box = sorted(0, width * t.size);
  return vertical ? box : scaled(box, t.scale);
}

const FontMetrics& unknown_font() {
  static const FontMetrics metrics = read_font_metrics(PdfObject());
  return metrics;
}

Advance advance_of(const TextState& t, const std::string& bytes) {
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  Advance result;
  // Where the glyph now shown is drawn, from the position before it.
  auto draw = [&](const Interval& box) {
    // The position before the glyph is itself a range: with distance 0 to 10 and a box of 0 to 5,
    // the glyph may be drawn anywhere from 0 to 15.
    result.drawn.lo = std::min(result.drawn.lo, result.distance.lo + box.lo);
    result.drawn.hi = std::max(result.drawn.hi, result.distance.hi + box.hi);
  };
  auto add_glyph = [&](double width, bool word_space) {
    Interval glyph;
    // NaN marks a width the font does not give. The glyph may then move by anything from nothing
    // to the widest width, and the total is no longer exact.
    if (std::isnan(width)) {
      glyph = sorted(0, f.max_width * t.size);
      result.exact = false;
      draw(glyph_box(f.max_width, t, f.vertical));
    } else {
      glyph = {width * t.size, width * t.size};
      draw(glyph_box(width, t, f.vertical));
    }
    // Spacing is added before scaling and so is scaled too: width 0.5 at size 12 with character
    // spacing 1 and scale 0.5 moves (6 + 1) * 0.5 = 3.5. glyphs_of must keep to the same formula.
    glyph.shift(t.char_spacing + (word_space ? t.word_spacing : 0));
    if (!f.vertical) glyph = scaled(glyph, t.scale);
    result.distance.widen(glyph);
  };
  switch (f.codes) {
    case FontMetrics::Codes::OneByte:
      for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        add_glyph(f.widths[code], code == 32);
      }
      break;
    case FontMetrics::Codes::TwoByte:
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The high byte comes first: 0x01 0x02 is 258. Word spacing belongs to the single-byte
        // code 32, so it is not passed on here.
        const std::uint32_t cid = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 8 |
                                  static_cast<unsigned char>(bytes[i + 1]);
        const auto found = f.cid_widths.find(cid);
        add_glyph(found == f.cid_widths.end() ? f.default_width : found->second, false);
      }
      break;
    case FontMetrics::Codes::Unknown:
      // Each byte may be a glyph of its own; spacing may or may not apply.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        draw(glyph_box(f.max_width, t, f.vertical));
        Interval glyph = sorted(0, f.max_width * t.size);
        // Covers no spacing, character spacing alone, and both: with -1 and 3 the candidates are
        // 0, -1 and 2, so the ends move by -1 and 2.
        glyph.lo += std::min({0.0, t.char_spacing, t.char_spacing + t.word_spacing});
        glyph.hi += std::max({0.0, t.char_spacing, t.char_spacing + t.word_spacing});
        if (!f.vertical) glyph = scaled(glyph, t.scale);
        result.distance.widen(glyph);
      }
      result.exact = false;
      break;
  }
  // Keeps erase_string from turning a vertical distance into a TJ gap; the string is emptied
  // instead.
  if (f.vertical) result.exact = false;
  if (result.drawn.lo > result.drawn.hi) result.drawn = {};
  return result;
}

// Without a result, erase_words gives up on single words and the caller takes strings whole.
std::optional<std::vector<Glyph>> glyphs_of(const TextState& t, const std::string& bytes) {
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  if (f.vertical || f.codes == FontMetrics::Codes::Unknown) return std::nullopt;
  std::vector<Glyph> glyphs;
  auto add = [&](std::size_t begin, std::size_t length, double width, bool word_space) {
    glyphs.push_back({begin, length,
                      (width * t.size + t.char_spacing + (word_space ? t.word_spacing : 0)) * t.scale,
                      glyph_box(width, t, false)});
  };
  if (f.codes == FontMetrics::Codes::OneByte) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto code = static_cast<unsigned char>(bytes[i]);
      if (std::isnan(f.widths[code])) return std::nullopt;
      add(i, 1, f.widths[code], code == 32);
    }
  } else {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const std::uint32_t cid = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 8 |
                                static_cast<unsigned char>(bytes[i + 1]);
      const auto found = f.cid_widths.find(cid);
      add(i, 2, found == f.cid_widths.end() ? f.default_width : found->second, false);
    }
    // An odd last byte gets an entry without width, so that it is written back together with the
    // word it belongs to when that word is kept.
    if (bytes.size() % 2) glyphs.push_back({bytes.size() - 1, 1, 0, {}});
  }
  // This also catches a NaN two-byte width, which the loop above does not test.
  for (const Glyph& g : glyphs) {
    if (!std::isfinite(g.advance) || !std::isfinite(g.box.lo) || !std::isfinite(g.box.hi))
      return std::nullopt;
  }
  return glyphs;
}

bool TextReach::meets(const std::array<Point, 4>& quad) const {
  for (const Point& p : quad) {
    // A corner that cannot be computed counts as under the box for a redaction and as outside it
    // for an edit.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return redact_;
  }
  return quad_meets_rect(quad, box_);
}

bool TextReach::inline_image_meets(const Matrix& ctm) const {
  // An image fills the unit square, which the CTM places on the page.
  return quad_meets_rect(transform_rect(ctm, {0, 0, 1, 1}), box_, 1e-9);
}

bool TextReach::wholly_inside(const std::array<Point, 4>& quad) const {
  const double e = 1e-6;
  for (const Point& p : quad) {
    // Written as a negated test so that a NaN coordinate counts as outside.
    if (!(p.x >= box_.x0 - e && p.x <= box_.x1 + e && p.y >= box_.y0 - e && p.y <= box_.y1 + e)) return false;
  }
  return true;
}

bool TextReach::reaches(const ContentState& state, const Interval& from, const Interval& to,
                        const Interval& drawn) const {
  const GraphicsState& g = state.graphics();
  const TextState& t = g.text;
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  const Interval& along_y = state.along_y();
  const double slack = 0.05 * std::fabs(t.size) * std::fabs(t.scale);  // overhang of slanted glyphs
  // Only a box that reaches into the core of the line (the band of the
  // glyphs without its top and bottom fifth) is over the text: a line
  // whose ascenders or descenders a box only grazes stays readable above
  // or below it, so nothing of it is hidden, and the next line of a
  // tightly set paragraph is not taken with the one under the box.
  const double trim = 0.2 * (f.ascent - f.descent);
  // With ascent 0.8, descent -0.2 and size 10, trim is 0.2 and the band runs from 0 to 6 instead
  // of -2 to 8.
  const Interval height = sorted((f.descent + trim) * t.size, (f.ascent - trim) * t.size);
  const Rect extent{std::min({from.lo, to.lo, drawn.lo}) - slack, along_y.lo + t.rise + height.lo,
                    std::max({from.hi, to.hi, drawn.hi}) + slack, along_y.hi + t.rise + height.hi};
  return meets(transform_rect(multiply(state.line(), g.ctm), extent));
}

bool TextReach::show(ContentState& state, const Advance& advance) const {
  const GraphicsState& g = state.graphics();
  const TextState& t = g.text;
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  Interval& along_x = state.along_x();
  Interval& along_y = state.along_y();
  if (!f.vertical) {
    Interval to = along_x;
    to.widen(advance.distance);
    Interval drawn = along_x;
    drawn.widen(advance.drawn);
    const bool met = reaches(state, along_x, to, drawn);
    // The position moves on whether or not the string is met, since the next string is tested
    // where the original content puts it.
    along_x = to;
    return met;
  }
  // Vertical writing: glyphs hang below their origin, centred on it.
  const double size = std::fabs(t.size);
  // Built before along_y changes, as it already includes this string's distance.
  const Rect extent{along_x.lo - size, along_y.lo - std::max(advance.distance.hi, 0.0) - size,
                    along_x.hi + size, along_y.hi + size};
  // Writing runs towards lower y, and the range only grows: a distance of 12 to 24 lowers lo by 24
  // and leaves hi, while a negative one raises hi.
  along_y.lo -= std::max(advance.distance.hi, 0.0);
  along_y.hi -= std::min(advance.distance.lo, 0.0);
  return meets(transform_rect(multiply(state.line(), g.ctm), extent));
}

}  // namespace rz::engine::erase
