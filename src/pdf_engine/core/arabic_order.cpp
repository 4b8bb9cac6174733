#include "pdf_engine/core/arabic_order.h"

#include <algorithm>
#include <vector>

#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

enum class Joining { None, Right, Dual, Causing, Transparent };

// The first presentation form (isolated) of each letter from U+0621; the
// others follow it: final, then for dual-joining letters initial and medial.
struct Letter {
  char32_t isolated;
  Joining joining;
};
constexpr Letter kLetters[] = {
    {0xFE80, Joining::None},  {0xFE81, Joining::Right}, {0xFE83, Joining::Right}, {0xFE85, Joining::Right},
    {0xFE87, Joining::Right}, {0xFE89, Joining::Dual},  {0xFE8D, Joining::Right}, {0xFE8F, Joining::Dual},
    {0xFE93, Joining::Right}, {0xFE95, Joining::Dual},  {0xFE99, Joining::Dual},  {0xFE9D, Joining::Dual},
    {0xFEA1, Joining::Dual},  {0xFEA5, Joining::Dual},  {0xFEA9, Joining::Right}, {0xFEAB, Joining::Right},
    {0xFEAD, Joining::Right}, {0xFEAF, Joining::Right}, {0xFEB1, Joining::Dual},  {0xFEB5, Joining::Dual},
    {0xFEB9, Joining::Dual},  {0xFEBD, Joining::Dual},  {0xFEC1, Joining::Dual},  {0xFEC5, Joining::Dual},
    {0xFEC9, Joining::Dual},  {0xFECD, Joining::Dual},
};  // U+0621 .. U+063A
constexpr Letter kLetters2[] = {
    {0xFED1, Joining::Dual}, {0xFED5, Joining::Dual},  {0xFED9, Joining::Dual}, {0xFEDD, Joining::Dual},
    {0xFEE1, Joining::Dual}, {0xFEE5, Joining::Dual},  {0xFEE9, Joining::Dual}, {0xFEED, Joining::Right},
    {0xFEEF, Joining::Right}, {0xFEF1, Joining::Dual},
};  // U+0641 .. U+064A

const Letter* letter_of(char32_t c) {
  if (c >= 0x0621 && c <= 0x063A) return &kLetters[c - 0x0621];
  if (c >= 0x0641 && c <= 0x064A) return &kLetters2[c - 0x0641];
  return nullptr;
}

Joining joining_of(char32_t c) {
  if (const Letter* letter = letter_of(c)) return letter->joining;
  if (c == 0x0640) return Joining::Causing;  // tatweel
  if ((c >= 0x064B && c <= 0x065F) || c == 0x0670) return Joining::Transparent;
  return Joining::None;
}

bool is_rtl(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool is_ltr(char32_t c) {
  if (is_rtl(c)) return false;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x00C0;
}

// Letters in their joined forms, still in reading order.
std::u32string joined_forms(const std::u32string& text) {
  // The neighbour a letter joins with, marks skipped.
  const auto joins_forward = [&](std::size_t i) {  // with the letter after it
    for (std::size_t j = i + 1; j < text.size(); ++j) {
      const Joining k = joining_of(text[j]);
      if (k == Joining::Transparent) continue;
      return k == Joining::Right || k == Joining::Dual || k == Joining::Causing;
    }
    return false;
  };
  const auto joins_backward = [&](std::size_t i) {  // with the letter before it
    for (std::size_t j = i; j-- > 0;) {
      const Joining k = joining_of(text[j]);
      if (k == Joining::Transparent) continue;
      return k == Joining::Dual || k == Joining::Causing;
    }
    return false;
  };
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const Letter* letter = letter_of(c);
    if (!letter) {
      out += c;
      continue;
    }
    const bool before = joins_backward(i);
    // Lam followed by alef is one ligature, in its isolated or final form.
    if (c == 0x0644 && i + 1 < text.size()) {
      const char32_t next = text[i + 1];
      const char32_t ligature = next == 0x0622 ? 0xFEF5 : next == 0x0623 ? 0xFEF7 : next == 0x0625 ? 0xFEF9
                                : next == 0x0627 ? 0xFEFB : 0;
      if (ligature) {
        out += static_cast<char32_t>(ligature + (before ? 1 : 0));
        ++i;
        continue;
      }
    }
    const bool after = letter->joining == Joining::Dual && joins_forward(i);
    const bool joins_before = before && letter->joining != Joining::None;
    int form = 0;  // isolated
    if (joins_before && after) form = 3;
    else if (after) form = 2;
    else if (joins_before) form = 1;
    out += static_cast<char32_t>(letter->isolated + form);
  }
  return out;
}

}  // namespace

bool has_right_to_left(std::string_view utf8) {
  for (const char32_t c : utf8_to_u32(utf8)) {
    if (is_rtl(c)) return true;
  }
  return false;
}

std::string arabic_drawn_order(std::string_view utf8) {
  if (!has_right_to_left(utf8)) return std::string(utf8);
  const std::u32string text = joined_forms(utf8_to_u32(utf8));
  // Runs of one direction; characters of neither direction (spaces,
  // punctuation) go with the run they sit in, else with the line's direction.
  bool line_rtl = false;
  for (const char32_t c : text) {
    if (is_rtl(c) || is_ltr(c)) {
      line_rtl = is_rtl(c);
      break;
    }
  }
  std::vector<bool> rtl(text.size(), line_rtl);
  for (std::size_t i = 0; i < text.size();) {
    if (!is_rtl(text[i]) && !is_ltr(text[i])) {
      std::size_t j = i;
      while (j < text.size() && !is_rtl(text[j]) && !is_ltr(text[j])) ++j;
      const bool before = i > 0 ? rtl[i - 1] : line_rtl;
      const bool after = j < text.size() ? is_rtl(text[j]) : line_rtl;
      for (std::size_t k = i; k < j; ++k) rtl[k] = before == after ? before : line_rtl;
      i = j;
    } else {
      rtl[i] = is_rtl(text[i]);
      ++i;
    }
  }
  // Runs in seen order: a right-to-left line lists its runs from the end.
  struct Run {
    std::size_t begin, end;
    bool rtl;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && rtl[j] == rtl[i]) ++j;
    runs.push_back({i, j, rtl[i]});
    i = j;
  }
  if (line_rtl) std::reverse(runs.begin(), runs.end());
  std::u32string drawn;
  for (const Run& run : runs) {
    if (!run.rtl) {
      drawn.append(text, run.begin, run.end - run.begin);
      continue;
    }
    // Backwards letter by letter, each mark kept after the letter it sits on.
    for (std::size_t end = run.end; end > run.begin;) {
      std::size_t start = end - 1;
      while (start > run.begin && joining_of(text[start]) == Joining::Transparent) --start;
      drawn.append(text, start, end - start);
      end = start;
    }
  }
  std::string out;
  for (const char32_t c : drawn) append_utf8(out, c);
  return out;
}

}  // namespace rz::engine
