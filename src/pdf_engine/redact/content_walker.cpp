/*
 * Rewrites a content stream operation by operation to take out what a box covers. Each operation
 * goes first to the content state, which tracks matrices and text position; what it does not
 * consume is passed on by kind: shown strings to the string eraser, XObjects and inline images to
 * `forms_`, the rest copied. `forms_` gets run() as a callback, so nested content takes the same
 * path one level deeper. Results gather in one Rewritten per run.
 */
#include "pdf_engine/redact/content_walker.h"

#include <algorithm>

#include "pdf_engine/redact/marked_content.h"
#include "pdf_engine/redact/string_eraser.h"

namespace rz::engine::erase {
namespace {

using rz::pdf::ContentOperation;
using rz::pdf::PdfObject;

// Width and height may be negative: llx 100 with pw -20 gives the range 80 to 100.
Rect area_of(const MappedRect& box) {
  return {std::min(box.llx, box.llx + box.pw), std::min(box.lly, box.lly + box.ph),
          std::max(box.llx, box.llx + box.pw), std::max(box.lly, box.lly + box.ph)};
}

}  // namespace

// The callback holds `this` and `forms_` is given `reach_`, so a walker must stay where it was
// built.
ContentWalker::ContentWalker(rz::pdf::PdfDocument& document, const MappedRect& box, bool redact, Rgb paint)
    : reach_(area_of(box), redact),
      forms_(document, reach_, paint,
             [this](const std::vector<ContentOperation>& ops, const PdfObject& resources, const Matrix& ctm,
                    int depth, const TextState& text) { return run(ops, resources, ctm, depth, text); }) {}

Rewritten ContentWalker::run(const std::vector<ContentOperation>& ops, const PdfObject& resources,
                             const Matrix& ctm, int depth, const TextState& text) {
  Rewritten out;
  ContentState state(ctm, text);
  // Marked-content ids are collected for the page's own content alone; nested runs pass null.
  MarkedContent marked(out, resources, in_page_content_ && depth == 0 ? &page_mcids_ : nullptr);
  StringEraser strings(reach_, state, marked, out);
  std::set<std::string> taken_names;
  const auto font_named = [&](const std::string& name) { return font(resources, name); };

  for (const ContentOperation& op : ops) {
    const std::string& name = op.op;
    if (state.apply(op, font_named)) {
      out.ops.push_back(op);
      continue;
    }
    const GraphicsState& g = state.graphics();
    if (name == "Tj" && !op.operands.empty() && op.operands.back().is_string()) {
      strings.replace_shown(op.operands.back(), {}, op);
    } else if (name == "'" && !op.operands.empty() && op.operands.back().is_string()) {
      // The quote operator moves to the next line before it shows text, so the state must move
      // before the string is measured. The T* handed over spells out that move.
      state.next_line_of_quote(op);
      strings.replace_shown(op.operands.back(), {operation("T*")}, op);
    } else if (name == "\"" && op.operands.size() >= 3 && op.operands.back().is_string()) {
      // Operands are counted from the end: 1 0.5 (Hi) stands for 1 Tw, 0.5 Tc, T* and then the
      // string.
      const std::size_t n = op.operands.size();
      state.next_line_of_quote(op);
      strings.replace_shown(
          op.operands.back(),
          {operation("Tw", {op.operands[n - 3]}), operation("Tc", {op.operands[n - 2]}), operation("T*")},
          op);
    } else if (name == "TJ" && !op.operands.empty() && op.operands.back().is_array()) {
      out.ops.push_back(strings.replace_array(op));
    } else if (name == "Do" && !op.operands.empty() && op.operands.back().is_name()) {
      // A grown `replaced` list is the sign that drawing changed something, and the enclosing
      // marked content is then told.
      const std::size_t before = out.replaced.size();
      if (auto drawn = forms_.draw_xobject(op, resources, g, depth, out, taken_names))
        out.ops.push_back(*drawn);
      if (out.replaced.size() != before) marked.touch();
    } else if (name == "BI" && reach_.redact() && reach_.inline_image_meets(g.ctm)) {
      const std::size_t before = out.replaced.size();
      // An image fills the unit square of its own space, so the matrix maps that square to its
      // place on the page.
      if (reach_.wholly_inside(transform_rect(g.ctm, {0, 0, 1, 1}))) {
        out.changed = true;  // dropped unread
        marked.touch();
      } else {
        out.ops.push_back(forms_.redact_inline_image(op, resources, g.ctm, out, taken_names));
      }
      if (out.replaced.size() != before) marked.touch();
    } else {
      if (name == "BDC" || name == "BMC") marked.open();
      if (name == "EMC") marked.close();
      out.ops.push_back(op);
    }
  }
  return out;
}

// Metrics are held by pointer, so a returned address stays valid while the containers grow. Direct
// fonts all have the id {0,0} and would collide in the cache, so they are read again on each call.
const FontMetrics* ContentWalker::font(const PdfObject& resources, const std::string& name) {
  const PdfObject font = resources.get("Font").get(name);
  if (font.is_indirect()) {
    auto& cached = fonts_by_id_[font.id()];
    if (!cached) cached = std::make_unique<FontMetrics>(read_font_metrics(font));
    return cached.get();
  }
  direct_fonts_.push_back(std::make_unique<FontMetrics>(read_font_metrics(font)));
  return direct_fonts_.back().get();
}

}  // namespace rz::engine::erase
