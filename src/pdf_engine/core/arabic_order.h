#pragma once
// Generated text (stamps, text pages, burned marks, the OCR layer) is drawn glyph after glyph, left to
// right, without a shaping engine. Arabic would then come out backwards, every letter in its
// stand-alone form. This turns a line into what is drawn: Arabic letters in
// their joined forms (the presentation forms the faces carry, lam-alef
// ligatures included) and right-to-left stretches in the order they are seen.

#include <string>
#include <string_view>

namespace rz::engine {

// Whether `utf8` holds a character of a right-to-left script (Hebrew, Arabic ...).
bool has_right_to_left(std::string_view utf8);

// The line in the order and forms it is drawn in (see above). A line whose
// first letter is Arabic reads right to left as a whole: its left-to-right
// stretches (Latin words, numbers) keep their own order inside it. A line
// without right-to-left characters comes back as it is.
std::string arabic_drawn_order(std::string_view utf8);

}  // namespace rz::engine
