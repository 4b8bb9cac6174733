#pragma once
// The TrueType faces that draw text the WinAnsi standard fonts cannot show
// (Greek, Cyrillic, CJK ...): DejaVu in sans, serif and monospace, regular and
// bold, with WenQuanYi Micro Hei behind each for the characters DejaVu lacks
// (Chinese, Japanese, Korean).
// Faces are read once from the system's font files and shared by all threads;
// a face whose file is missing simply has no glyphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

enum class UnicodeFace : std::uint8_t { Sans, SansBold, Serif, SerifBold, Mono, MonoBold, Fallback };
constexpr int kUnicodeFaceCount = 7;

// The DejaVu face that stands in for a standard face ("Times-BoldItalic" ->
// SerifBold, "Courier" -> Mono, anything else Sans or SansBold).
UnicodeFace unicode_face_for(std::string_view standard_face);

// A character as drawn: the face that holds it, its glyph, and its advance in
// thousandths of the font size (as the font's W array gives it).
struct UnicodeGlyph {
  UnicodeFace face = UnicodeFace::Sans;
  std::uint32_t glyph = 0;
  int width = 0;
  // What the glyph stands for when the text is read back.
  char32_t code_point = 0;
};

// The glyph of `code_point` from `primary`, else from DejaVu Sans (of the same
// weight), else from the fallback face. Tabs
// and line breaks are drawn as spaces; a character neither face holds, and the
// replacement character that stands for unreadable bytes, are drawn as the
// primary face's "?". Nothing when `primary` cannot be read.
std::optional<UnicodeGlyph> unicode_glyph(UnicodeFace primary, char32_t code_point);

// Whether some character of `utf8` lies outside WinAnsi and one of the faces
// behind `primary` can draw it: only then is text set in these faces, so text
// they cannot improve keeps the standard font's output.
bool needs_unicode_font(std::string_view utf8, UnicodeFace primary);

// The advance of `utf8` drawn from `primary`, per unit of font size.
double unicode_text_width(UnicodeFace primary, std::string_view utf8);

// What the font dictionaries of a face need from its file.
struct UnicodeFaceFacts {
  std::string postscript_name;  // "DejaVuSans"
  // In thousandths of the font size.
  int ascent = 0, descent = 0, cap_height = 0;
  int bbox[4] = {0, 0, 0, 0};
  int italic_angle = 0;
};
std::optional<UnicodeFaceFacts> unicode_face_facts(UnicodeFace face);

// The face's file cut down to `glyphs` (glyph numbers kept), without hinting
// or layout tables; empty when the face cannot be read or cut.
std::string unicode_face_subset(UnicodeFace face, const std::vector<std::uint32_t>& glyphs);

}  // namespace rz::engine
