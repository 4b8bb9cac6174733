#pragma once
// The Unicode faces embedded into one document being written: each face in
// use becomes one Type0 font (Identity-H, a CIDFontType2 descendant) whose
// CIDs count the distinct characters in the order they were first drawn, so
// the ToUnicode map gives every character back exactly as typed. The font
// programs are cut down to the glyphs drawn when the document is finished.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/core/unicode_font.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

class EmbeddedFonts {
 public:
  explicit EmbeddedFonts(rz::pdf::PdfDocument& document) : document_(document) {}
  EmbeddedFonts(const EmbeddedFonts&) = delete;
  EmbeddedFonts& operator=(const EmbeddedFonts&) = delete;

  // A stretch of text drawn from one face: the hexadecimal string of its
  // two-byte CIDs, ready to go between "<" and ">".
  struct Run {
    UnicodeFace face;
    std::string hex;
  };
  // The runs that draw `utf8` from `primary` and its fallback (see
  // unicode_glyph), recording each character in its face's font.
  std::vector<Run> runs(UnicodeFace primary, std::string_view utf8);

  // The face's Type0 font dictionary (an indirect object), made at first use.
  rz::pdf::PdfObject font(UnicodeFace face);

  // Writes the font programs, widths and maps of every face used. Called
  // once, after the last text is drawn and before the document is saved.
  void finish();

 private:
  struct FaceUse {
    rz::pdf::PdfObject font;
    std::map<char32_t, std::uint16_t> cids;
    // By CID - 1.
    std::vector<UnicodeGlyph> glyphs;
  };
  std::uint16_t cid_for(FaceUse& use, const UnicodeGlyph& glyph);
  void write_face(UnicodeFace face, FaceUse& use);

  rz::pdf::PdfDocument& document_;
  std::array<FaceUse, kUnicodeFaceCount> uses_;
};

// The operators that show `utf8` at `size` (already formatted) from
// `primary`: "/Name size Tf <....> Tj" for each run, with `name_of` naming
// the face's font resource on the page being drawn.
template <typename NameOf>
std::string show_unicode_text(EmbeddedFonts& fonts, UnicodeFace primary, std::string_view utf8,
                              std::string_view size, NameOf&& name_of) {
  std::string out;
  for (const EmbeddedFonts::Run& run : fonts.runs(primary, utf8)) {
    out += '/';
    out += name_of(run.face);
    out += ' ';
    out += size;
    out += " Tf <";
    out += run.hex;
    out += "> Tj ";
  }
  return out;
}

// "QuorvaU_" + the face's PostScript name ("QuorvaU_DejaVuSans").
std::string embedded_font_name(UnicodeFace face);

// Puts the face's font into the page's own font resources and returns its
// name: "QuorvaU_" + the face's PostScript name, numbered on when the page
// already holds another font of that name (an earlier save's subset, which
// lacks the glyphs drawn now).
std::string embedded_font_resource(EmbeddedFonts& fonts, rz::pdf::PdfObject& page, UnicodeFace face);

}  // namespace rz::engine
