/*
 * Chooses between Helvetica and the embedded faces for one stamped text and works out the matching
 * width; an empty unicode_show leaves the Helvetica operators to the caller.
 */
#include "pdf_engine/document/stamp_text.h"

#include "pdf_engine/core/numbers.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/core/unicode_font.h"
#include "pdf_engine/core/arabic_order.h"

namespace rz::engine {

StampedText stamped_text(const UnicodeStamp* unicode, std::string_view text, float size) {
  StampedText out;
  const std::string drawn = unicode != nullptr && has_right_to_left(text) ? arabic_drawn_order(text) : std::string(text);
  const std::string_view utf8 = drawn;
  if (unicode == nullptr || !needs_unicode_font(utf8, UnicodeFace::Sans)) {
    // Counts characters, not UTF-8 bytes: ten characters at size 48 give 10 * 48 * 0.52 = 249.6
    // points.
    out.width = static_cast<float>(utf8_to_u32(utf8).size()) * size * 0.52f;
    return out;
  }
  out.width = static_cast<float>(unicode_text_width(UnicodeFace::Sans, utf8)) * size;
  out.unicode_show = show_unicode_text(unicode->fonts, UnicodeFace::Sans, utf8, format_fixed(size, 1),
                                       [&](UnicodeFace face) { return embedded_font_resource(unicode->fonts, unicode->page, face); });
  return out;
}

}  // namespace rz::engine
