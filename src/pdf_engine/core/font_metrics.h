#pragma once
// How far the glyphs of a page font reach: advance widths from the font's own
// Widths or W arrays (or the published metrics of the standard faces), and
// ascent and descent. Used to find which shown strings lie under a box.
// Everything is in text space per unit of font size; a width that cannot be
// known is NaN and the caller must assume the widest glyph.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine {

struct FontMetrics {
  enum class Codes { OneByte, TwoByte, Unknown };
  Codes codes = Codes::OneByte;
  bool vertical = false;
  // Codes whose text is a space (from the font's ToUnicode map), where words
  // end; in one-byte fonts code 32 counts as well.
  std::set<std::uint32_t> space_codes;
  // One-byte codes: the width of each code (NaN when unknown).
  std::array<double, 256> widths{};
  // Two-byte codes (identity CMaps): widths by CID, and the default.
  std::map<std::uint32_t, double> cid_widths;
  double default_width = 1.0;
  // An upper bound for a glyph whose width is unknown.
  double max_width = 1.1;
  // Without figures of the font's own: the ascender and descender of the
  // standard faces, so a line above or below a box is not counted as under it.
  double ascent = 0.75;
  double descent = -0.22;
};

// Metrics of a font dictionary; a value that is not a font gives metrics in
// which every width is unknown.
FontMetrics read_font_metrics(const rz::pdf::PdfObject& font);

// The advance of `utf8` set in the standard face `face` ("Helvetica",
// "Times-BoldItalic", "Courier" ...; another name counts as Helvetica) with
// WinAnsi encoding, per unit of font size. Each character counts as
// encode_pdf_text draws it: tabs and line breaks as spaces, "?" for whatever
// WinAnsi cannot show.
double standard_text_width(std::string_view face, std::string_view utf8);

}  // namespace rz::engine
