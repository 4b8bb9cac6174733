/*
 * Loads font files through HarfBuzz, finds the glyph and advance of a character across several
 * faces, and cuts a face down to the glyphs in use. Every access goes through one loader, which
 * reads a face on first use and then hands out the same shared object. A face that could not be
 * loaded keeps null pointers, which callers test before using it. Measuring text and choosing
 * glyphs share one search order, so widths match the glyphs drawn.
 */
#include "pdf_engine/core/unicode_font.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <array>
#include <cmath>
#include <mutex>

#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/core/unicode.h"

#ifndef ROVOZIROV_DEJAVU_DIR
// A build may define another directory. It must be a string literal, because face_path joins it to
// the file names at compile time.
#define ROVOZIROV_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif
#ifndef ROVOZIROV_FALLBACK_FONT
#define ROVOZIROV_FALLBACK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace rz::engine {
namespace {

const char* face_path(UnicodeFace face) {
  switch (face) {
    case UnicodeFace::Sans: return ROVOZIROV_DEJAVU_DIR "/DejaVuSans.ttf";
    case UnicodeFace::SansBold: return ROVOZIROV_DEJAVU_DIR "/DejaVuSans-Bold.ttf";
    case UnicodeFace::Serif: return ROVOZIROV_DEJAVU_DIR "/DejaVuSerif.ttf";
    case UnicodeFace::SerifBold: return ROVOZIROV_DEJAVU_DIR "/DejaVuSerif-Bold.ttf";
    case UnicodeFace::Mono: return ROVOZIROV_DEJAVU_DIR "/DejaVuSansMono.ttf";
    case UnicodeFace::MonoBold: return ROVOZIROV_DEJAVU_DIR "/DejaVuSansMono-Bold.ttf";
    case UnicodeFace::Fallback: break;
  }
  return ROVOZIROV_FALLBACK_FONT;
}

// A face read from its file. Immutable once loaded, so any thread may use it.
struct LoadedFace {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned upem = 1000;
  UnicodeFaceFacts facts;
};

int thousandths(const LoadedFace& face, double units) {
  // Converts font units to thousandths of the font size: with 2048 units per em, 1229 units give
  // 600.
  return static_cast<int>(std::lround(units * 1000.0 / face.upem));
}

std::int16_t read_int16(const char* data, unsigned length, unsigned offset) {
  // Font tables are big-endian. Data that is too short reads as 0, so a missing table leaves the
  // bounding box at zeros.
  if (offset + 2 > length) return 0;
  return static_cast<std::int16_t>((static_cast<unsigned char>(data[offset]) << 8) |
                                   static_cast<unsigned char>(data[offset + 1]));
}

UnicodeFaceFacts read_facts(const LoadedFace& face) {
  UnicodeFaceFacts facts;
  char name[128] = {};
  // Passes the buffer size in and receives the length written; the name is cut to fit and ends
  // with a zero byte.
  unsigned name_size = sizeof name;
  hb_ot_name_get_utf8(face.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &name_size, name);
  for (const char* c = name; *c; ++c) {
    // A PDF name of plain letters and digits needs no escapes.
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-') {
      facts.postscript_name += *c;
    }
  }
  if (facts.postscript_name.empty()) facts.postscript_name = "UnicodeFace";
  // Metrics arrive in font units, as thousandths() expects, only because the loader sets the
  // font's scale to its units per em.
  hb_position_t value = 0;
  if (hb_ot_metrics_get_position(face.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &value)) {
    facts.ascent = thousandths(face, value);
  }
  if (hb_ot_metrics_get_position(face.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &value)) {
    facts.descent = thousandths(face, value);
  }
  // A font without a cap height borrows the ascent, so the ascent has to be read first.
  facts.cap_height = hb_ot_metrics_get_position(face.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value)
                         ? thousandths(face, value)
                         : facts.ascent;
  hb_blob_t* head = hb_face_reference_table(face.face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned length = 0;
  const char* data = hb_blob_get_data(head, &length);
  // The head table holds xMin, yMin, xMax and yMax as consecutive 16-bit values from offset 36.
  for (int i = 0; i < 4; ++i) facts.bbox[i] = thousandths(face, read_int16(data, length, 36 + 2 * i));
  // `data` points into the blob, so the blob is released only after the last read.
  hb_blob_destroy(head);
  return facts;
}

LoadedFace& loaded(UnicodeFace which) {
  // Both arrays are indexed by the enum's value, so kUnicodeFaceCount must grow with UnicodeFace.
  static std::array<LoadedFace, kUnicodeFaceCount> faces;
  static std::array<std::once_flag, kUnicodeFaceCount> once;
  const auto index = static_cast<std::size_t>(which);
  // Threads that ask for the same face wait here until it is loaded. A failed load returns
  // normally and so counts as done: it is not tried again in this process.
  std::call_once(once[index], [&] {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face_path(which));
    if (!blob) return;
    // Index 0 takes the first face of a collection file (.ttc). The face holds its own reference
    // to the blob, so ours can be dropped at once.
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    // hb_face_create does not return null for unusable data but gives a face without glyphs.
    if (hb_face_get_glyph_count(face) == 0) {
      hb_face_destroy(face);
      return;
    }
    hb_face_make_immutable(face);
    LoadedFace& slot = faces[index];
    slot.face = face;
    slot.upem = hb_face_get_upem(face);
    if (slot.upem == 0) slot.upem = 1000;
    slot.font = hb_font_create(face);
    hb_font_set_scale(slot.font, static_cast<int>(slot.upem), static_cast<int>(slot.upem));
    hb_font_make_immutable(slot.font);
    // Comes last because read_facts needs the font and the units per em already in the slot.
    slot.facts = read_facts(slot);
  });
  return faces[index];
}

std::optional<UnicodeGlyph> glyph_in(UnicodeFace which, char32_t code_point) {
  const LoadedFace& face = loaded(which);
  if (!face.font) return std::nullopt;
  hb_codepoint_t glyph = 0;
  // Glyph 0 is .notdef, the missing-character shape, and counts as not covered.
  if (!hb_font_get_nominal_glyph(face.font, code_point, &glyph) || glyph == 0) return std::nullopt;
  return UnicodeGlyph{which, glyph, thousandths(face, hb_font_get_glyph_h_advance(face.font, glyph)), code_point};
}

std::optional<UnicodeGlyph> covered_glyph(UnicodeFace primary, char32_t code_point) {
  // Bytes that could not be read as text stay the "?" they always were.
  if (code_point == 0xFFFD) return std::nullopt;
  if (auto glyph = glyph_in(primary, code_point)) return glyph;
  // DejaVu Sans holds more scripts than the serif and monospace faces.
  const bool bold = primary == UnicodeFace::SerifBold || primary == UnicodeFace::MonoBold;
  const UnicodeFace sans = bold ? UnicodeFace::SansBold : UnicodeFace::Sans;
  // SerifBold tries SansBold and then the fallback. Sans and SansBold go straight to the fallback:
  // for SansBold `sans` is the regular weight, hence its own test.
  if (primary != sans && primary != UnicodeFace::SansBold && primary != UnicodeFace::Fallback) {
    if (auto glyph = glyph_in(sans, code_point)) return glyph;
  }
  if (primary != UnicodeFace::Fallback) return glyph_in(UnicodeFace::Fallback, code_point);
  return std::nullopt;
}

}  // namespace

UnicodeFace unicode_face_for(std::string_view standard_face) {
  // Only weight and family matter; "Times-Italic" gives the upright Serif.
  const bool bold = standard_face.find("Bold") != std::string_view::npos;
  if (standard_face.starts_with("Times")) return bold ? UnicodeFace::SerifBold : UnicodeFace::Serif;
  if (standard_face.starts_with("Courier")) return bold ? UnicodeFace::MonoBold : UnicodeFace::Mono;
  return bold ? UnicodeFace::SansBold : UnicodeFace::Sans;
}

std::optional<UnicodeGlyph> unicode_glyph(UnicodeFace primary, char32_t code_point) {
  if (code_point == '\t' || code_point == '\n' || code_point == '\r') code_point = ' ';
  if (auto glyph = covered_glyph(primary, code_point)) return glyph;
  // The result carries the code point of "?", so text read back shows "?" and not the original
  // character.
  return glyph_in(primary, '?');
}

bool needs_unicode_font(std::string_view utf8, UnicodeFace primary) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = next_code_point(utf8, pos);
    // Text that fits Windows-1252 is passed over before any glyph lookup, so it does not cause a
    // font file to be loaded.
    if (cp < 0x20 || windows_1252_byte(cp)) continue;
    if (covered_glyph(primary, cp)) return true;
  }
  return false;
}

double unicode_text_width(UnicodeFace primary, std::string_view utf8) {
  long total = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Sums advances already rounded to thousandths, the same integers each glyph reports, so the
    // total does not drift from them: three glyphs of 600 give 1.8. A character without a glyph
    // adds nothing.
    if (const auto glyph = unicode_glyph(primary, next_code_point(utf8, pos))) total += glyph->width;
  }
  return static_cast<double>(total) / 1000.0;
}

std::optional<UnicodeFaceFacts> unicode_face_facts(UnicodeFace which) {
  const LoadedFace& face = loaded(which);
  if (!face.font) return std::nullopt;
  return face.facts;
}

std::string unicode_face_subset(UnicodeFace which, const std::vector<std::uint32_t>& glyphs) {
  const LoadedFace& face = loaded(which);
  if (!face.face) return {};
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return {};
  hb_set_t* glyph_set = hb_subset_input_glyph_set(input);
  // TrueType reserves glyph 0 for .notdef, so it is kept even when the caller does not list it.
  hb_set_add(glyph_set, 0);
  for (const std::uint32_t glyph : glyphs) hb_set_add(glyph_set, glyph);
  // Glyph numbers stay as they are, so the CID-to-glyph map written before
  // the cut still holds; layout tables go, since no shaping reads them.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  // This set and glyph_set belong to `input` and are released with it, so they must not be
  // destroyed separately.
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                             HB_TAG('k', 'e', 'r', 'n'), HB_TAG('M', 'A', 'T', 'H')}) {
    hb_set_add(dropped, tag);
  }
  hb_face_t* subset = hb_subset_or_fail(face.face, input);
  hb_subset_input_destroy(input);
  if (!subset) return {};
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // Copies the bytes out before the blob that owns them is released; a null pointer gives an empty
  // result.
  std::string bytes(data ? data : "", data ? length : 0);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return bytes;
}

}  // namespace rz::engine
