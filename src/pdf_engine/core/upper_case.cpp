#include "pdf_engine/core/upper_case.h"

#include <locale.h>
#include <wctype.h>

#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

struct Expansion {
  char32_t from;
  const char32_t* to;
};

// The unconditional one-to-many upper-case mappings of the Latin, Armenian
// and common ligature characters.
constexpr Expansion kExpansions[] = {
    {0x00DF, U"SS"},           {0x0149, U"\u02BCN"},      {0x01F0, U"J\u030C"},
    {0x0587, U"\u0535\u0552"}, {0x1E96, U"H\u0331"},      {0x1E97, U"T\u0308"},
    {0x1E98, U"W\u030A"},      {0x1E99, U"Y\u030A"},      {0x1E9A, U"A\u02BE"},
    {0xFB00, U"FF"},           {0xFB01, U"FI"},           {0xFB02, U"FL"},
    {0xFB03, U"FFI"},          {0xFB04, U"FFL"},          {0xFB05, U"ST"},
    {0xFB06, U"ST"},           {0xFB13, U"\u0544\u0546"}, {0xFB14, U"\u0544\u0535"},
    {0xFB15, U"\u0544\u053B"}, {0xFB16, U"\u054E\u0546"}, {0xFB17, U"\u0544\u053D"},
};

// The C.UTF-8 locale carries the Unicode simple mappings; a private handle
// keeps the result independent of whatever locale the process has set.
locale_t unicode_locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t simple_upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c < 0x80) return c;
  const locale_t locale = unicode_locale();
  if (locale != static_cast<locale_t>(0))
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
  // Without the locale: Latin-1 at least.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

}  // namespace

std::u32string upper_case(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (const char32_t c : utf8_to_u32(utf8)) {
    const Expansion* found = nullptr;
    for (const auto& e : kExpansions) {
      if (e.from == c) found = &e;
    }
    if (found) {
      out += found->to;
    } else {
      out += simple_upper(c);
    }
  }
  return out;
}

}  // namespace rz::engine
