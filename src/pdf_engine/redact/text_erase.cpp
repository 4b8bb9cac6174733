#include "pdf_engine/redact/text_erase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "pdf_engine/core/content_geometry.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/font_metrics.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/pdf/content_stream.h"
#include "pdf_engine/redact/annotation_removal.h"
#include "pdf_engine/redact/image_redaction.h"
#include "pdf_engine/redact/inline_image.h"
#include "pdf_engine/redact/structure_text.h"

namespace rz::engine {
namespace {

using rz::pdf::ContentOperation;
using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

// Forms drawing forms deeper than this are refused (a form that draws itself
// would never end).
constexpr int kMaxFormDepth = 12;
// Forms drawing each other many times over would multiply the walk.
constexpr std::uint32_t kMaxFormsWalked = 10000;

// Something under the box that cannot be dealt with. The text edit passes
// over it; a redaction fails with it.
struct Unreadable {
  std::string what;
};

struct Interval {
  double lo = 0, hi = 0;
  void shift(double by) { lo += by, hi += by; }
  void widen(const Interval& by) { lo += by.lo, hi += by.hi; }
};

Interval sorted(double a, double b) {
  return a <= b ? Interval{a, b} : Interval{b, a};
}
Interval scaled(const Interval& v, double k) {
  return sorted(v.lo * k, v.hi * k);
}

struct TextState {
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  const FontMetrics* font = nullptr;
};

struct GraphicsState {
  Matrix ctm;
  TextState text;
};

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
Interval glyph_box(double width, const TextState& t, bool vertical) {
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
    result.drawn.lo = std::min(result.drawn.lo, result.distance.lo + box.lo);
    result.drawn.hi = std::max(result.drawn.hi, result.distance.hi + box.hi);
  };
  auto add_glyph = [&](double width, bool word_space) {
    Interval glyph;
    if (std::isnan(width)) {
      glyph = sorted(0, f.max_width * t.size);
      result.exact = false;
      draw(glyph_box(f.max_width, t, f.vertical));
    } else {
      glyph = {width * t.size, width * t.size};
      draw(glyph_box(width, t, f.vertical));
    }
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
        glyph.lo += std::min({0.0, t.char_spacing, t.char_spacing + t.word_spacing});
        glyph.hi += std::max({0.0, t.char_spacing, t.char_spacing + t.word_spacing});
        if (!f.vertical) glyph = scaled(glyph, t.scale);
        result.distance.widen(glyph);
      }
      result.exact = false;
      break;
  }
  if (f.vertical) result.exact = false;
  if (result.drawn.lo > result.drawn.hi) result.drawn = {};
  return result;
}

// One glyph of a string: its bytes, how far it moves the text position, and
// where it is drawn from that position.
struct Glyph {
  std::size_t begin = 0, length = 0;
  double advance = 0;
  Interval box;
};

// The glyphs of a string, when every width is known and the text runs
// horizontally; nothing otherwise.
std::optional<std::vector<Glyph>> glyphs_of(const TextState& t, const std::string& bytes) {
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  if (f.vertical || f.codes == FontMetrics::Codes::Unknown) return std::nullopt;
  std::vector<Glyph> glyphs;
  auto add = [&](std::size_t begin, std::size_t length, double width, bool word_space) {
    glyphs.push_back({begin, length, (width * t.size + t.char_spacing + (word_space ? t.word_spacing : 0)) * t.scale,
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
    if (bytes.size() % 2) glyphs.push_back({bytes.size() - 1, 1, 0, {}});
  }
  for (const Glyph& g : glyphs) {
    if (!std::isfinite(g.advance) || !std::isfinite(g.box.lo) || !std::isfinite(g.box.hi)) return std::nullopt;
  }
  return glyphs;
}

// What taking words out of a shown text did.
struct Words {
  enum class Kind { NotKnown, Unchanged, Replaced };
  Kind kind = Kind::NotKnown;
  std::vector<PdfObject> elements;  // the TJ elements in its place
};

// The `count` numeric operands that end `after` operands before the last one.
// Readers take an operator's operands from the top of the stack, so with too
// many operands the last ones count, as they do on screen.
bool numbers(const ContentOperation& op, std::size_t count, double* out, std::size_t after = 0) {
  if (op.operands.size() < count + after) return false;
  const std::size_t first = op.operands.size() - after - count;
  for (std::size_t i = 0; i < count; ++i) {
    if (!op.operands[first + i].is_number()) return false;
    out[i] = op.operands[first + i].number_value();
  }
  return true;
}

ContentOperation operation(std::string op, std::vector<PdfObject> operands = {}) {
  ContentOperation result;
  result.op = std::move(op);
  result.operands = std::move(operands);
  return result;
}

// One XObject of a content that was replaced by a changed copy (an inline
// image has no old name; an XObject dropped whole has no new one).
struct Replacement {
  std::string old_name;
  std::string new_name;
  PdfObject object;
};

struct Rewritten {
  std::vector<ContentOperation> ops;
  bool changed = false;
  std::vector<Replacement> replaced;
  // Named marked-content properties written inline without their
  // replacement texts; the named entries go when nothing uses them.
  std::set<std::string> inlined_properties;
};

// The property-list names a content's marked content uses.
std::set<std::string> property_names(const std::vector<ContentOperation>& ops) {
  std::set<std::string> names;
  for (const auto& op : ops) {
    if ((op.op == "BDC" || op.op == "DP") && op.operands.size() >= 2 && op.operands[1].is_name()) {
      names.insert(op.operands[1].name_value());
    }
  }
  return names;
}

void drop_unused_properties(PdfObject properties, const std::set<std::string>& inlined,
                            const std::set<std::string>& used) {
  for (const auto& name : inlined) {
    if (!used.count(name)) properties.remove(name);
  }
}

// A property list without its replacement texts, when it can stand inline
// in content (no references in it).
std::optional<PdfObject> without_replacement_texts(const PdfObject& properties) {
  if (!properties.is_dictionary()) return std::nullopt;
  bool has_text = false;
  for (const char* key : {"ActualText", "Alt", "E"}) has_text = has_text || properties.has(key);
  if (!has_text) return std::nullopt;
  PdfObject copy = properties.copy();
  for (const char* key : {"ActualText", "Alt", "E"}) copy.remove(key);
  for (const auto& key : copy.keys()) {
    if (copy.get(key).is_indirect()) return std::nullopt;
  }
  return copy;
}

// The XObject names a content draws.
std::set<std::string> drawn_names(const std::vector<ContentOperation>& ops) {
  std::set<std::string> names;
  for (const auto& op : ops) {
    if (op.op == "Do" && !op.operands.empty() && op.operands.back().is_name()) {
      names.insert(op.operands.back().name_value());
    }
  }
  return names;
}

// Registers the copies in an XObject dictionary (owned by the caller) and
// drops the entries of the originals the content no longer draws, so they do
// not stay in the file through it.
void register_replacements(PdfObject xobjects, const std::vector<Replacement>& replaced,
                           const std::set<std::string>& still_drawn) {
  for (const auto& r : replaced) {
    if (!r.new_name.empty()) xobjects.set(r.new_name, r.object);
  }
  for (const auto& r : replaced) {
    if (!r.old_name.empty() && !still_drawn.count(r.old_name)) xobjects.remove(r.old_name);
  }
}

class Eraser {
 public:
  Eraser(PdfDocument& document, const MappedRect& box, bool redact, Rgb paint)
      : document_(document), redact_(redact), paint_(paint) {
    box_ = {std::min(box.llx, box.llx + box.pw), std::min(box.lly, box.lly + box.ph),
            std::max(box.llx, box.llx + box.pw), std::max(box.lly, box.lly + box.ph)};
  }

  // Walks one content (page, form or pending marks) drawn with `resources`
  // under `ctm`.
  Rewritten run(const std::vector<ContentOperation>& ops, const PdfObject& resources, const Matrix& ctm,
                int depth, const TextState& text = {}) {
    Rewritten out;
    // A form starts with the graphics state, text state included, of the place that draws it.
    std::vector<GraphicsState> stack{{ctm, text}};
    Matrix line;                // the text line matrix
    Interval along_x, along_y;  // how far the text position has moved from it
    // Readers keep the text position with the graphics state, so a Q inside
    // a text object brings back the position of its q.
    struct TextPosition {
      Matrix line;
      Interval along_x, along_y;
    };
    std::vector<TextPosition> saved_positions;
    // Indices in out.ops of the marked-content sequences open at this point.
    std::vector<std::size_t> marked;
    std::set<std::string> taken_names;
    double v[6];

    auto new_line = [&](const Matrix& m) {
      line = m;
      along_x = along_y = {};
    };
    // Whether drawing along the line from `from` to `to`, with glyphs drawn
    // over `drawn` (text space before the line matrix; the current line
    // position included) reaches into the box. A redaction takes what cannot
    // be placed at all (numbers too large to be finite).
    auto reaches = [&](const Interval& from, const Interval& to, const Interval& drawn) {
      const GraphicsState& g = stack.back();
      const TextState& t = g.text;
      const FontMetrics& f = t.font ? *t.font : unknown_font();
      const double slack = 0.05 * std::fabs(t.size) * std::fabs(t.scale);  // overhang of slanted glyphs
      // Only a box that reaches into the core of the line (the band of the
      // glyphs without its top and bottom fifth) is over the text: a line
      // whose ascenders or descenders a box only grazes stays readable above
      // or below it, so nothing of it is hidden, and the next line of a
      // tightly set paragraph is not taken with the one under the box.
      const double trim = 0.2 * (f.ascent - f.descent);
      const Interval height = sorted((f.descent + trim) * t.size, (f.ascent - trim) * t.size);
      const Rect extent{std::min({from.lo, to.lo, drawn.lo}) - slack, along_y.lo + t.rise + height.lo,
                        std::max({from.hi, to.hi, drawn.hi}) + slack, along_y.hi + t.rise + height.hi};
      return meets(transform_rect(multiply(line, g.ctm), extent));
    };
    // Whether a string showing `advance` from the current position may reach
    // into the box; moves the position past it.
    auto show = [&](const Advance& advance) {
      const GraphicsState& g = stack.back();
      const TextState& t = g.text;
      const FontMetrics& f = t.font ? *t.font : unknown_font();
      if (!f.vertical) {
        Interval to = along_x;
        to.widen(advance.distance);
        Interval drawn = along_x;
        drawn.widen(advance.drawn);
        const bool met = reaches(along_x, to, drawn);
        along_x = to;
        return met;
      }
      // Vertical writing: glyphs hang below their origin, centred on it.
      const double size = std::fabs(t.size);
      const Rect extent{along_x.lo - size, along_y.lo - std::max(advance.distance.hi, 0.0) - size,
                        along_x.hi + size, along_y.hi + size};
      along_y.lo -= std::max(advance.distance.hi, 0.0);
      along_y.hi -= std::min(advance.distance.lo, 0.0);
      return meets(transform_rect(multiply(line, g.ctm), extent));
    };
    // A TJ number for a distance along the line.
    auto gap = [&](double distance) -> std::optional<PdfObject> {
      const TextState& t = stack.back().text;
      const double unit = t.size * t.scale;
      if (!std::isfinite(unit) || std::fabs(unit) < 1e-9) return std::nullopt;
      const double n = -distance * 1000.0 / unit;
      if (!std::isfinite(n)) return std::nullopt;
      return PdfObject::real(n, 3);
    };
    // Notes the marked-content identifiers of the sequences open here, so
    // the structure tree's words about them can go too.
    auto touch_marked = [&] {
      if (!in_page_content_ || depth > 0) return;
      for (const std::size_t index : marked) {
        if (index >= out.ops.size()) continue;
        const auto& operands = out.ops[index].operands;
        if (operands.size() < 2) continue;
        PdfObject properties = operands[1];
        if (properties.is_name()) properties = resources.get("Properties").get(properties.name_value());
        const PdfObject mcid = properties.get("MCID");
        if (mcid.is_integer()) page_mcids_.insert(mcid.integer_value());
      }
    };
    auto hide_marked_text = [&] {
      touch_marked();
      // Replacement texts of the marked content around a removed string
      // would give the removed words away.
      for (const std::size_t index : marked) {
        if (index >= out.ops.size()) continue;
        auto& operands = out.ops[index].operands;
        if (operands.size() < 2) continue;
        if (operands[1].is_name()) {
          const std::string name = operands[1].name_value();
          if (auto inline_list = without_replacement_texts(resources.get("Properties").get(name))) {
            operands[1] = *inline_list;
            out.inlined_properties.insert(name);
          }
        } else if (auto list = without_replacement_texts(operands[1])) {
          operands[1] = *list;
        }
      }
      out.changed = true;
    };
    // A redaction with every width known takes out the words that reach into
    // the box (glyphs between spaces or gaps of a fifth of an em or more, so a
    // word that runs into the box goes whole) and leaves the rest of a string
    // where it was. `elements` are what a TJ shows (for Tj, the one string).
    auto erase_words = [&](const std::vector<PdfObject>& elements) -> Words {
      const TextState& t = stack.back().text;
      const FontMetrics& f = t.font ? *t.font : unknown_font();
      if (!redact_ || f.vertical || !gap(1)) return {Words::Kind::NotKnown, {}};
      std::vector<std::vector<Glyph>> glyphs(elements.size());
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].is_string()) continue;
        auto known = glyphs_of(t, elements[i].string_bytes());
        if (!known) return {Words::Kind::NotKnown, {}};
        glyphs[i] = std::move(*known);
      }
      const double em = std::fabs(t.size * t.scale);
      std::vector<std::vector<int>> word_of(elements.size());
      std::set<int> hit;
      int word = 0;
      Interval at = along_x;
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].is_number()) {
          const double shift = -elements[i].number_value() / 1000.0 * t.size * t.scale;
          if (!std::isfinite(shift)) continue;
          if (shift >= 0.2 * em) ++word;
          at.shift(shift);
          continue;
        }
        const std::string bytes = elements[i].is_string() ? elements[i].string_bytes() : std::string();
        for (const Glyph& glyph : glyphs[i]) {
          std::uint32_t code = 0;
          for (std::size_t k = 0; k < glyph.length; ++k) {
            code = code << 8 | static_cast<unsigned char>(bytes[glyph.begin + k]);
          }
          const bool space = (glyph.length == 1 && code == 32) || f.space_codes.count(code);
          if (space) ++word;
          Interval to = at;
          to.shift(glyph.advance);
          Interval drawn = at;
          drawn.widen(glyph.box);
          if (reaches(at, to, drawn)) hit.insert(word);
          word_of[i].push_back(word);
          if (space) ++word;
          at = to;
        }
      }
      along_x = at;
      if (hit.empty()) return {Words::Kind::Unchanged, {}};
      std::vector<PdfObject> result;
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].is_string()) {
          result.push_back(elements[i]);
          continue;
        }
        const std::string bytes = elements[i].string_bytes();
        std::string kept;
        double skipped = 0;
        for (std::size_t k = 0; k < glyphs[i].size(); ++k) {
          const Glyph& glyph = glyphs[i][k];
          if (hit.count(word_of[i][k])) {
            if (!kept.empty()) result.push_back(PdfObject::string(kept));
            kept.clear();
            skipped += glyph.advance;
          } else {
            if (skipped != 0) result.push_back(*gap(skipped));
            skipped = 0;
            kept.append(bytes, glyph.begin, glyph.length);
          }
        }
        if (!kept.empty()) result.push_back(PdfObject::string(kept));
        if (skipped != 0) result.push_back(*gap(skipped));
      }
      hide_marked_text();
      return {Words::Kind::Replaced, std::move(result)};
    };
    // What a shown string becomes, taken whole: nothing when it stays;
    // otherwise the TJ elements that replace it (empty when it can only be
    // emptied, its width being unknown). Editing a line always takes strings
    // whole, so no piece of the old line is left.
    auto erase_string = [&](const PdfObject& text) -> std::optional<std::vector<PdfObject>> {
      const TextState& t = stack.back().text;
      const std::string bytes = text.string_bytes();
      const Advance advance = advance_of(t, bytes);
      if (!show(advance) || bytes.empty()) return std::nullopt;
      hide_marked_text();
      if (advance.exact) {
        if (auto number = gap(advance.distance.lo)) return std::vector<PdfObject>{*number};
      }
      return std::vector<PdfObject>{};
    };
    // Replaces a string shown by Tj (after `prefix`, the line moves of ' and ").
    auto replace_shown = [&](const PdfObject& text, std::vector<ContentOperation> prefix,
                             const ContentOperation& original) {
      Words words = erase_words({text});
      if (words.kind == Words::Kind::Unchanged) {
        out.ops.push_back(original);
        return;
      }
      if (words.kind == Words::Kind::Replaced) {
        for (auto& p : prefix) out.ops.push_back(std::move(p));
        out.ops.push_back(operation("TJ", {PdfObject::array(std::move(words.elements))}));
        return;
      }
      const auto replacement = erase_string(text);
      if (!replacement) {
        out.ops.push_back(original);
      } else if (replacement->empty()) {
        ContentOperation emptied = original;
        emptied.operands.back() = PdfObject::string("");
        out.ops.push_back(std::move(emptied));
      } else {
        for (auto& p : prefix) out.ops.push_back(std::move(p));
        out.ops.push_back(operation("TJ", {PdfObject::array(*replacement)}));
      }
    };
    // The strings and gaps of a TJ array.
    auto replace_array = [&](const ContentOperation& op) {
      Words words = erase_words(op.operands.back().items());
      if (words.kind != Words::Kind::NotKnown) {
        if (words.kind == Words::Kind::Unchanged) return op;
        ContentOperation result = op;
        result.operands.back() = PdfObject::array(std::move(words.elements));
        return result;
      }
      const TextState& t = stack.back().text;
      const FontMetrics& f = t.font ? *t.font : unknown_font();
      PdfObject kept = PdfObject::array();
      // Each element taken out: a string as its gap (or nothing), numbers kept.
      PdfObject emptied = PdfObject::array();
      bool changed = false;
      for (const PdfObject& element : op.operands.back().items()) {
        if (element.is_string()) {
          const Advance advance = advance_of(t, element.string_bytes());
          const auto number = advance.exact ? gap(advance.distance.lo) : std::nullopt;
          if (number) emptied.push_back(*number);
        } else {
          emptied.push_back(element);
        }
        if (element.is_number()) {
          const double shift = -element.number_value() / 1000.0 * t.size;
          if (std::isfinite(shift)) {
            if (f.vertical) {
              along_y.lo -= std::fabs(shift);
              along_y.hi += std::fabs(shift);
            } else {
              along_x.shift(shift * t.scale);
            }
          }
          kept.push_back(element);
          continue;
        }
        const auto replacement = element.is_string() ? erase_string(element) : std::nullopt;
        if (!replacement) {
          kept.push_back(element);
          continue;
        }
        changed = true;
        for (const auto& piece : *replacement) kept.push_back(piece);
      }
      if (!changed) return op;
      ContentOperation result = op;
      // An edit takes the whole TJ, which holds the old line or a run of it;
      // a redaction only the strings that reach into the box.
      result.operands.back() = redact_ ? kept : emptied;
      return result;
    };

    for (const ContentOperation& op : ops) {
      GraphicsState& g = stack.back();
      const std::string& name = op.op;
      if (name == "q") {
        stack.push_back(g);
        saved_positions.push_back({line, along_x, along_y});
      } else if (name == "Q") {
        if (stack.size() > 1) {
          stack.pop_back();
          line = saved_positions.back().line;
          along_x = saved_positions.back().along_x;
          along_y = saved_positions.back().along_y;
          saved_positions.pop_back();
        }
      } else if (name == "cm") {
        if (numbers(op, 6, v)) g.ctm = multiply({v[0], v[1], v[2], v[3], v[4], v[5]}, g.ctm);
      } else if (name == "BT") {
        new_line({});
      } else if (name == "Tm") {
        if (numbers(op, 6, v)) new_line({v[0], v[1], v[2], v[3], v[4], v[5]});
      } else if (name == "Td" || name == "TD") {
        if (numbers(op, 2, v)) {
          new_line(multiply({1, 0, 0, 1, v[0], v[1]}, line));
          if (name == "TD") g.text.leading = -v[1];
        }
      } else if (name == "T*") {
        new_line(multiply({1, 0, 0, 1, 0, -g.text.leading}, line));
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
          g.text.font = font(resources, op.operands[n - 2].name_value());
          g.text.size = op.operands[n - 1].number_value();
          if (!std::isfinite(g.text.size)) g.text.size = 0;
        }
      } else if (name == "Tj" && !op.operands.empty() && op.operands.back().is_string()) {
        replace_shown(op.operands.back(), {}, op);
        continue;
      } else if (name == "'" && !op.operands.empty() && op.operands.back().is_string()) {
        new_line(multiply({1, 0, 0, 1, 0, -g.text.leading}, line));
        replace_shown(op.operands.back(), {operation("T*")}, op);
        continue;
      } else if (name == "\"" && op.operands.size() >= 3 && op.operands.back().is_string()) {
        const std::size_t n = op.operands.size();
        if (numbers(op, 2, v, 1)) {
          g.text.word_spacing = v[0];
          g.text.char_spacing = v[1];
        }
        new_line(multiply({1, 0, 0, 1, 0, -g.text.leading}, line));
        replace_shown(
            op.operands.back(),
            {operation("Tw", {op.operands[n - 3]}), operation("Tc", {op.operands[n - 2]}), operation("T*")}, op);
        continue;
      } else if (name == "TJ" && !op.operands.empty() && op.operands.back().is_array()) {
        out.ops.push_back(replace_array(op));
        continue;
      } else if (name == "BDC" || name == "BMC") {
        marked.push_back(out.ops.size());
      } else if (name == "EMC") {
        if (!marked.empty()) marked.pop_back();
      } else if (name == "Do" && !op.operands.empty() && op.operands.back().is_name()) {
        const std::size_t before = out.replaced.size();
        if (auto drawn = draw_xobject(op, resources, g, depth, out, taken_names)) out.ops.push_back(*drawn);
        if (out.replaced.size() != before) touch_marked();
        continue;
      } else if (name == "BI" && redact_ && inline_image_meets(g.ctm)) {
        const std::size_t before = out.replaced.size();
        if (wholly_inside(transform_rect(g.ctm, {0, 0, 1, 1}))) {
          out.changed = true;  // dropped unread
          touch_marked();
        } else {
          out.ops.push_back(redact_inline_image(op, resources, g.ctm, out, taken_names));
        }
        if (out.replaced.size() != before) touch_marked();
        continue;
      }
      out.ops.push_back(op);
    }
    return out;
  }

 private:
  // An inline image under the box becomes a painted image XObject drawn in its place.
  ContentOperation redact_inline_image(const ContentOperation& op, const PdfObject& resources,
                                       const Matrix& ctm, Rewritten& out, std::set<std::string>& taken) {
    PdfObject image;
    try {
      image = inline_image_to_xobject(document_, op.inline_image, resources);
    } catch (const EngineError& e) {
      throw Unreadable{"an inline image under the box cannot be read (" + e.message() + ")"};
    }
    const auto painted = redact_image(document_, image, ctm, box_, paint_);
    if (!painted) return op;
    const std::string name = fresh_name(resources, taken);
    out.replaced.push_back({"", name, *painted});
    out.changed = true;
    return operation("Do", {PdfObject::name(name)});
  }

  // Whether text drawn over `quad` reaches into the box. Where it cannot be
  // placed, a redaction takes it; an edit of text leaves it.
  bool meets(const std::array<Point, 4>& quad) const {
    for (const Point& p : quad) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return redact_;
    }
    return quad_meets_rect(quad, box_);
  }

  bool inline_image_meets(const Matrix& ctm) const {
    return quad_meets_rect(transform_rect(ctm, {0, 0, 1, 1}), box_, 1e-9);
  }

  const FontMetrics* font(const PdfObject& resources, const std::string& name) {
    const PdfObject font = resources.get("Font").get(name);
    if (font.is_indirect()) {
      auto& cached = fonts_by_id_[font.id()];
      if (!cached) cached = std::make_unique<FontMetrics>(read_font_metrics(font));
      return cached.get();
    }
    direct_fonts_.push_back(std::make_unique<FontMetrics>(read_font_metrics(font)));
    return direct_fonts_.back().get();
  }

  std::string fresh_name(const PdfObject& resources, std::set<std::string>& taken) {
    const PdfObject xobjects = resources.get("XObject");
    while (true) {
      std::string name = "QuorvaRedact" + std::to_string(++name_counter_);
      if (!xobjects.has(name) && !taken.count(name)) {
        taken.insert(name);
        return name;
      }
    }
  }

  // The Do in its new form; nothing when what it drew is dropped.
  std::optional<ContentOperation> draw_xobject(const ContentOperation& op, const PdfObject& resources,
                                               const GraphicsState& g, int depth, Rewritten& out,
                                               std::set<std::string>& taken) {
    const Matrix& ctm = g.ctm;
    const std::string name = op.operands.back().name_value();
    const PdfObject xobject = resources.get("XObject").get(name);
    if (!xobject.is_stream()) return op;
    const PdfObject dict = xobject.stream_dict();
    const bool image = dict.get("Subtype").is_name("Image");
    if (redact_ && (image || dict.get("Subtype").is_name("Form"))) {
      // Whatever lies wholly under a redaction goes without being read, so
      // a picture in a format that cannot be decoded can still be redacted.
      const auto area = image ? std::optional<Rect>(Rect{0, 0, 1, 1}) : form_box(dict);
      if (area && wholly_inside(transform_rect(image ? ctm : form_matrix(dict, ctm), *area))) {
        note_struct_parent(dict);
        out.replaced.push_back({name, "", PdfObject()});
        out.changed = true;
        return std::nullopt;
      }
    }
    std::optional<PdfObject> copy;
    if (image) {
      if (!redact_) return op;
      copy = redact_image(document_, xobject, ctm, box_, paint_);
    } else if (dict.get("Subtype").is_name("Form")) {
      copy = rewrite_form(xobject, resources, g, depth);
    }
    if (!copy) return op;
    note_struct_parent(dict);
    const std::string new_name = fresh_name(resources, taken);
    out.replaced.push_back({name, new_name, *copy});
    out.changed = true;
    ContentOperation renamed = op;
    renamed.operands.back() = PdfObject::name(new_name);
    return renamed;
  }

  void note_struct_parent(const PdfObject& dict) {
    if (redact_ && dict.get("StructParent").is_integer()) {
      struct_parents_.insert(dict.get("StructParent").integer_value());
    }
  }

  static Matrix form_matrix(const PdfObject& dict, const Matrix& ctm) {
    const PdfObject matrix = dict.get("Matrix");
    if (matrix.size() != 6) return ctm;
    double v[6];
    for (std::size_t i = 0; i < 6; ++i) {
      if (!matrix.at(i).is_number()) return ctm;
      v[i] = matrix.at(i).number_value();
    }
    return multiply({v[0], v[1], v[2], v[3], v[4], v[5]}, ctm);
  }

  static std::optional<Rect> form_box(const PdfObject& dict) {
    PageBox b;
    if (!read_box(dict.get("BBox"), b)) return std::nullopt;
    return Rect{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
  }

  bool wholly_inside(const std::array<Point, 4>& quad) const {
    const double e = 1e-6;
    for (const Point& p : quad) {
      if (!(p.x >= box_.x0 - e && p.x <= box_.x1 + e && p.y >= box_.y0 - e && p.y <= box_.y1 + e))
        return false;
    }
    return true;
  }

  // A changed copy of a form the box reaches into, or nothing.
  std::optional<PdfObject> rewrite_form(const PdfObject& form, const PdfObject& parent_resources,
                                        const GraphicsState& g, int depth) {
    const PdfObject dict = form.stream_dict();
    const Matrix m = form_matrix(dict, g.ctm);
    if (const auto box = form_box(dict)) {
      if (!quad_meets_rect(transform_rect(m, *box), box_)) return std::nullopt;
    }
    // Editing text passes over a form it cannot look into (the old line is
    // then covered); a redaction may not.
    if (depth >= kMaxFormDepth || ++forms_walked_ > kMaxFormsWalked) {
      if (!redact_) return std::nullopt;
      throw Unreadable{"its forms are nested too deeply or drawn too often"};
    }
    std::vector<ContentOperation> ops;
    try {
      ops = rz::pdf::parse_content_stream(form.stream_data());
    } catch (const EngineError& e) {
      if (!redact_) return std::nullopt;
      throw Unreadable{"a form's content cannot be read (" + e.message() + ")"};
    }
    const PdfObject own = dict.get("Resources");
    const PdfObject resources = own.is_dictionary() ? own : parent_resources;
    Rewritten inner = run(ops, resources, m, depth + 1, g.text);
    if (!inner.changed) return std::nullopt;

    PdfObject copy_dict = dict.copy();
    for (const char* key : {"Length", "Filter", "DecodeParms"}) copy_dict.remove(key);
    if (!inner.replaced.empty() || !inner.inlined_properties.empty()) {
      PdfObject res = resources.is_dictionary() ? resources.copy() : PdfObject::dictionary();
      const PdfObject old_xobjects = res.get("XObject");
      PdfObject xobjects = old_xobjects.is_dictionary() ? old_xobjects.copy() : PdfObject::dictionary();
      register_replacements(xobjects, inner.replaced, drawn_names(inner.ops));
      res.set("XObject", xobjects);
      if (!inner.inlined_properties.empty() && res.get("Properties").is_dictionary()) {
        PdfObject properties = res.get("Properties").copy();
        drop_unused_properties(properties, inner.inlined_properties, property_names(inner.ops));
        res.set("Properties", properties);
      }
      copy_dict.set("Resources", res);
    }
    return document_.new_stream(encode(inner.ops), copy_dict);
  }

  static std::string encode(const std::vector<ContentOperation>& ops) {
    try {
      return rz::pdf::encode_content_stream(ops);
    } catch (const EngineError& e) {
      throw Unreadable{"the content cannot be written again (" + e.message() + ")"};
    }
  }

 public:
  static std::vector<ContentOperation> parse(std::string_view data) {
    try {
      return rz::pdf::parse_content_stream(data);
    } catch (const EngineError& e) {
      throw Unreadable{"the page content cannot be read (" + e.message() + ")"};
    }
  }
  static std::string write(const std::vector<ContentOperation>& ops) { return encode(ops); }

 private:
  PdfDocument& document_;
  Rect box_;
  bool redact_;
  Rgb paint_;
  std::map<rz::pdf::PdfObjectId, std::unique_ptr<FontMetrics>> fonts_by_id_;
  std::vector<std::unique_ptr<FontMetrics>> direct_fonts_;
  std::uint32_t name_counter_ = 0;
  std::uint32_t forms_walked_ = 0;
  bool in_page_content_ = false;
  std::set<std::int64_t> page_mcids_;
  std::set<std::int64_t> struct_parents_;

 public:
  // While walking the page's own content (marked-content identifiers count there).
  void set_in_page_content(bool value) { in_page_content_ = value; }
  // What the structure tree says about the content taken out.
  const std::set<std::int64_t>& page_mcids() const { return page_mcids_; }
  const std::set<std::int64_t>& struct_parents() const { return struct_parents_; }
};

// The page's content streams decoded and joined, a line break between two
// (a stream may end in the middle of a token's surroundings, never inside one).
std::string page_content_text(const PdfObject& page) {
  const PdfObject contents = page.get("Contents");
  std::vector<PdfObject> streams;
  if (contents.is_stream()) streams.push_back(contents);
  if (contents.is_array()) {
    for (const auto& item : contents.items()) {
      if (item.is_stream())
        streams.push_back(item);
      else if (!item.is_null())
        throw Unreadable{"the page's content list holds something that is not a stream"};
    }
  }
  std::string text;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (i > 0) text += '\n';
    try {
      text += streams[i].stream_data();
    } catch (const EngineError& e) {
      throw Unreadable{"the page content cannot be decoded (" + e.message() + ")"};
    }
  }
  return text;
}

// Erases in the page's content; true when it changed. The new content goes
// into a new stream, so a stream shared with another page stays as it was.
bool erase_in_page(PdfDocument& document, PdfObject& page, std::string* pending, Eraser& eraser) {
  const PdfObject resources = page_resources(page);
  Rewritten in_page;
  if (page.has("Contents")) {
    eraser.set_in_page_content(true);
    in_page = eraser.run(Eraser::parse(page_content_text(page)), resources, {}, 0);
    eraser.set_in_page_content(false);
  }
  Rewritten in_pending;
  if (pending && !pending->empty()) {
    // The marks of this burn-in start from the page's initial state: the old
    // content is wrapped in its own save and restore when they are added.
    in_pending = eraser.run(Eraser::parse(*pending), resources, {}, 0);
  }
  if (!in_page.changed && !in_pending.changed) return false;
  const std::string page_bytes = in_page.changed ? Eraser::write(in_page.ops) : std::string();
  const std::string pending_bytes = in_pending.changed ? Eraser::write(in_pending.ops) : std::string();

  if (!in_page.replaced.empty() || !in_pending.replaced.empty()) {
    std::set<std::string> still_drawn = drawn_names(in_page.ops);
    for (const auto& name : drawn_names(in_pending.ops)) still_drawn.insert(name);
    if (!in_page.changed) still_drawn.merge(drawn_names(Eraser::parse(page_content_text(page))));
    std::vector<Replacement> all = in_page.replaced;
    all.insert(all.end(), in_pending.replaced.begin(), in_pending.replaced.end());
    register_replacements(own_resource_category(page, "XObject"), all, still_drawn);
  }
  if (!in_page.inlined_properties.empty()) {
    // Only the page's own content names its property lists.
    drop_unused_properties(own_resource_category(page, "Properties"), in_page.inlined_properties,
                           property_names(in_page.ops));
  }
  if (in_page.changed) page.set("Contents", document.new_stream(page_bytes));
  if (in_pending.changed) *pending = pending_bytes;
  return true;
}

}  // namespace

TextEraseOutcome erase_text_in_box(PdfDocument& document, PdfObject& page, const MappedRect& box) {
  using Kind = TextEraseOutcome::Kind;
  try {
    Eraser eraser(document, box, false, {});
    if (erase_in_page(document, page, nullptr, eraser)) return {Kind::Erased, {}};
    return {Kind::NothingUnderBox, {}};
  } catch (const Unreadable& failure) {
    return {Kind::Unreadable, failure.what};
  } catch (const EngineError& failure) {
    return {Kind::Unreadable, failure.message()};
  }
}

void redact_content_in_box(PdfDocument& document, PdfObject& page, std::uint32_t page_number,
                           std::string& pending, const MappedRect& box, Rgb paint) {
  const std::string refused = "Cannot redact page " + std::to_string(page_number) + ": ";
  const std::string nothing_saved = ". Nothing was saved.";
  try {
    Eraser eraser(document, box, true, paint);
    const bool erased = erase_in_page(document, page, &pending, eraser);
    strip_structure_text(document, page, eraser.page_mcids(), eraser.struct_parents());
    const Rect area{std::min(box.llx, box.llx + box.pw), std::min(box.lly, box.lly + box.ph),
                    std::max(box.llx, box.llx + box.pw), std::max(box.lly, box.lly + box.ph)};
    if (remove_annotations_in_box(document, page, area) > 0 || erased) {
      // A thumbnail would still show the page as it was.
      page.remove("Thumb");
    }
  } catch (const Unreadable& failure) {
    throw EngineError::invalid(refused + failure.what + nothing_saved);
  } catch (const EngineError& failure) {
    if (failure.kind() != EngineError::Kind::InvalidOperation) throw;
    throw EngineError::invalid(refused + failure.message() + nothing_saved);
  }
}

}  // namespace rz::engine
