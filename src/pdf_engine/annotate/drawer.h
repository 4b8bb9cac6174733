#pragma once
// The contract between the page frame and the drawers of the annotation kinds.
// A drawer appends operator text to its page's content and may add objects
// and resources; it reports whether it drew the mark or skipped it, or throws
// EngineError, which ends the whole burn-in call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payload/records/annotation.h"
#include "pdf_engine/annotate/burn_frame.h"
#include "pdf_engine/core/embedded_fonts.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// What lives for one burn-in call.
struct BurnState {
  explicit BurnState(rz::pdf::PdfDocument& doc) : document(doc), fonts(doc) {}
  rz::pdf::PdfDocument& document;
  // Written out once every page is drawn.
  EmbeddedFonts fonts;
  std::uint64_t drawn = 0;
  // Numbers the QuorvaImg names of the pictures drawn in this call.
  std::uint32_t image_counter = 1;
};

struct DrawContext {
  BurnState& state;
  PageFrame& frame;
  const rz::payload::AnnotationItem& item;
  Rgb color;
  MappedRect rect;
};

enum class DrawOutcome { Drawn, Skipped };
using Drawer = DrawOutcome (*)(DrawContext&);

// The drawer of a kind (exact, case-sensitive), or nullptr for kinds that are
// not drawn.
Drawer find_drawer(std::string_view kind);

// An optional number of the record, or `fallback` when it is absent or not finite.
float number_or(const std::optional<float>& value, float fallback);

// The box of the mark as the user sees it (see UprightBox).
UprightBox seen_box(const DrawContext& context);

DrawOutcome draw_rect(DrawContext& context);
DrawOutcome draw_ellipse(DrawContext& context);
DrawOutcome draw_ink(DrawContext& context);
DrawOutcome draw_highlight(DrawContext& context);
DrawOutcome draw_underline(DrawContext& context);
DrawOutcome draw_strikethrough(DrawContext& context);
DrawOutcome draw_cross(DrawContext& context);
DrawOutcome draw_checkmark(DrawContext& context);
DrawOutcome draw_checkbox(DrawContext& context);
DrawOutcome draw_stamp(DrawContext& context);
DrawOutcome draw_note(DrawContext& context);
DrawOutcome draw_date(DrawContext& context);
DrawOutcome draw_textfield(DrawContext& context);
DrawOutcome draw_picture(DrawContext& context);
DrawOutcome draw_text(DrawContext& context);
DrawOutcome draw_redact(DrawContext& context);

// The text of a text mark in lines that fit `width` points when set in the
// standard face `face` at `size` points: one line per paragraph at least,
// words joined by one space, a word wider than the box alone on its line.
std::vector<std::string> wrap_text_lines(std::string_view text, std::string_view face, float size, float width);

}  // namespace rz::engine
