#pragma once
// Filling words into lines by the widths of the font they are set in, so what
// is set stays inside the width it was set for.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

// The words of a text: maximal runs without Unicode white space.
std::vector<std::string_view> split_words(std::string_view text);

// The advance of a piece of text in points.
using TextMeasure = std::function<double(std::string_view)>;

// Lines of whole words, each word joining the line after one space while the
// line as `measure` gives it stays within `width` points. A word wider than
// that starts a line of its own and, with `break_long_words`, is cut between
// characters so no piece is wider (a piece holds one character at least);
// without it, it stands alone unbroken. No words: no lines.
std::vector<std::string> fill_lines(const std::vector<std::string_view>& words, const TextMeasure& measure,
                                    double width, bool break_long_words);

// How text that will be drawn as `text` is measured at `size` points: by the
// standard face's widths, or by the Unicode faces standing in for it when
// the text needs them (see needs_unicode_font). Decided once for the whole
// text, so every piece of it is measured in the font it is drawn in.
TextMeasure text_measure(std::string_view standard_face, double size, std::string_view text);

}  // namespace rz::engine
