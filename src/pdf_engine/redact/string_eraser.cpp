#include "pdf_engine/redact/string_eraser.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace rz::engine::erase {

using rz::pdf::ContentOperation;
using rz::pdf::PdfObject;

std::optional<PdfObject> StringEraser::gap(double distance) const {
  const TextState& t = state_.text();
  const double unit = t.size * t.scale;
  if (!std::isfinite(unit) || std::fabs(unit) < 1e-9) return std::nullopt;
  const double n = -distance * 1000.0 / unit;
  if (!std::isfinite(n)) return std::nullopt;
  return PdfObject::real(n, 3);
}

// A redaction with every width known takes out the words that reach into
// the box (glyphs between spaces or gaps of a fifth of an em or more, so a
// word that runs into the box goes whole) and leaves the rest of a string
// where it was. `elements` are what a TJ shows (for Tj, the one string).
Words StringEraser::erase_words(const std::vector<PdfObject>& elements) {
  const TextState& t = state_.text();
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  if (!reach_.redact() || f.vertical || !gap(1)) return {Words::Kind::NotKnown, {}};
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
  Interval& along_x = state_.along_x();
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
      if (reach_.reaches(state_, at, to, drawn)) hit.insert(word);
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
  marked_.hide_text();
  return {Words::Kind::Replaced, std::move(result)};
}

// What a shown string becomes, taken whole: nothing when it stays;
// otherwise the TJ elements that replace it (empty when it can only be
// emptied, its width being unknown). Editing a line always takes strings
// whole, so no piece of the old line is left.
std::optional<std::vector<PdfObject>> StringEraser::erase_string(const PdfObject& text) {
  const TextState& t = state_.text();
  const std::string bytes = text.string_bytes();
  const Advance advance = advance_of(t, bytes);
  if (!reach_.show(state_, advance) || bytes.empty()) return std::nullopt;
  marked_.hide_text();
  if (advance.exact) {
    if (auto number = gap(advance.distance.lo)) return std::vector<PdfObject>{*number};
  }
  return std::vector<PdfObject>{};
}

void StringEraser::replace_shown(const PdfObject& text, std::vector<ContentOperation> prefix,
                                 const ContentOperation& original) {
  auto& out = out_;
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
}

ContentOperation StringEraser::replace_array(const ContentOperation& op) {
  Words words = erase_words(op.operands.back().items());
  if (words.kind != Words::Kind::NotKnown) {
    if (words.kind == Words::Kind::Unchanged) return op;
    ContentOperation result = op;
    result.operands.back() = PdfObject::array(std::move(words.elements));
    return result;
  }
  const TextState& t = state_.text();
  const FontMetrics& f = t.font ? *t.font : unknown_font();
  PdfObject kept = PdfObject::array();
  // Each element taken out: a string as its gap (or nothing), numbers kept.
  PdfObject emptied = PdfObject::array();
  bool changed = false;
  Interval& along_x = state_.along_x();
  Interval& along_y = state_.along_y();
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
  result.operands.back() = reach_.redact() ? kept : emptied;
  return result;
}

}  // namespace rz::engine::erase
