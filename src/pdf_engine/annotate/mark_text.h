#pragma once
// The text of one mark, set in a standard face through its page resource, or
// in the embedded Unicode faces standing in for that face when the text holds
// characters WinAnsi lacks. The choice is made once per mark, so its lines are
// measured and drawn in one font.

#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/unicode_font.h"

namespace rz::engine {

struct MarkFont {
  std::string face;      // the standard face ("Helvetica-Bold"), for widths
  std::string resource;  // its font resource on the page ("QuorvaF1")
  bool unicode = false;
  UnicodeFace primary = UnicodeFace::Sans;
};

MarkFont mark_font(std::string face, std::string resource, std::string_view text);

// The advance of `utf8` in the mark's font, per unit of font size.
double mark_text_width(const MarkFont& font, std::string_view utf8);

// The text's paragraphs (split at line feeds, white space trimmed at both
// ends; an empty one gives an empty line) filled into lines of at most
// `width` points at `size`. A word wider than that stands alone, or with
// `break_long_words` is cut between characters so nothing runs past the width.
std::vector<std::string> wrap_mark_text(std::string_view text, const MarkFont& font, float size, float width,
                                        bool break_long_words);

// "BT /font size Tf x y Td (text) Tj ET " for a standard face; from the
// Unicode faces "BT x y Td /QuorvaU_.. size Tf <..> Tj ... ET ", and with
// `slant` set leaning as an oblique face would (the embedded faces have no
// italic of their own). Appended to the page's content.
void append_mark_line(DrawContext& context, const MarkFont& font, float size, float x, float y,
                      std::string_view utf8, bool slant = false);

}  // namespace rz::engine
