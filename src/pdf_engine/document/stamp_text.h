#pragma once
// Stamped text (watermarks, headers and footers) is set in Helvetica, whose
// WinAnsi encoding holds Western European letters only. A text with other
// characters (Cyrillic, Greek, CJK ...) is set in the embedded Unicode faces
// instead, so it reads as typed rather than as question marks.

#include <string>
#include <string_view>

#include "pdf_engine/core/embedded_fonts.h"
#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine {

// The fonts of the document being stamped and the page drawn on, whose
// resources receive the faces a text uses.
struct UnicodeStamp {
  EmbeddedFonts& fonts;
  rz::pdf::PdfObject& page;
};

// One text as a stamp draws it at a font size.
struct StampedText {
  // Empty when the text goes in Helvetica: the caller writes its own
  // "/QuorvaF1 size Tf (...) Tj". Otherwise the operators that select each
  // face and show its run.
  std::string unicode_show;
  // The advance the text is laid out with, in points.
  float width = 0;
};

// Helvetica's advance is estimated without metrics (0.52 of the size per
// character); the embedded faces measure their own glyphs.
StampedText stamped_text(const UnicodeStamp* unicode, std::string_view utf8, float size);

}  // namespace rz::engine
