/*
 * Splits text at white space and packs the words greedily: a word goes on the current line if it
 * fits, and a finished line is not revisited. Widths come from a function that text_measure binds
 * to one font and size, and its result is what fill_lines takes as `measure`. The words are views
 * into the caller's text, which must stay alive until fill_lines has copied them into its lines.
 */
#include "pdf_engine/core/line_wrap.h"

#include "pdf_engine/core/font_metrics.h"
#include "pdf_engine/core/unicode_font.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    // next_code_point moves `pos` past the character, so its start is kept here: a word ends
    // before the white space, not after it.
    const std::size_t at = pos;
    const char32_t c = next_code_point(text, pos);
    if (is_unicode_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

TextMeasure text_measure(std::string_view standard_face, double size, std::string_view text) {
  const UnicodeFace primary = unicode_face_for(standard_face);
  if (needs_unicode_font(text, primary)) {
    return [primary, size](std::string_view piece) { return unicode_text_width(primary, piece) * size; };
  }
  // The face is copied into a string because the returned function can outlive the view it was
  // given.
  return [face = std::string(standard_face), size](std::string_view piece) {
    return standard_text_width(face, piece) * size;
  };
}

std::vector<std::string> fill_lines(const std::vector<std::string_view>& words, const TextMeasure& measure,
                                    double width, bool break_long_words) {
  const double space = measure(" ");
  std::vector<std::string> lines;
  std::string line;
  double line_width = 0;
  for (std::string_view word : words) {
    const double word_width = measure(word);
    // With width 50, a space of 3 and words of 20, 20 and 10, the second word fits (43) and the
    // third (56) starts a new line.
    if (!line.empty() && line_width + space + word_width <= width) {
      line += ' ';
      line += word;
      line_width += space + word_width;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.assign(word);
    line_width = word_width;
    if (!break_long_words || word_width <= width) continue;
    // Too wide for any line: cut it where the next character would overflow.
    line.clear();
    line_width = 0;
    std::size_t pos = 0;
    while (pos < word.size()) {
      const std::size_t at = pos;
      next_code_point(word, pos);
      const std::string_view character = word.substr(at, pos - at);
      const double character_width = measure(character);
      // The test for an empty line lets a character wider than `width` be placed anyway, so no
      // empty line is pushed. The last piece stays open, and the next word may join it.
      if (!line.empty() && line_width + character_width > width) {
        lines.push_back(std::move(line));
        line.clear();
        line_width = 0;
      }
      line += character;
      line_width += character_width;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace rz::engine
