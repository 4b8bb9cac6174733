/*
 * Checks the engine's small text helpers with tables of inputs and exact results: escaping for PDF
 * strings, hex colours, page lists and trimming. Each table is run through one function, and the
 * input is printed when a row fails. Bad colours and characters fall back to a default, whereas
 * bad page lists raise an error whose wording is part of what is checked.
 */
#include <gtest/gtest.h>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

// Bytes above ASCII become three octal digits: é is E9, octal 351. The fixed length matters for
// the euro sign followed by 5, where \2005 must read as \200 and then a digit. A character outside
// the code page gives one question mark, not one per UTF-8 byte.
TEST(EncodePdfText, Windows1252AndEscapes) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"a(b)c\\d", "a\\(b\\)c\\\\d"},
      {"Caf\xC3\xA9", "Caf\\351"},
      {"\xE2\x82\xAC"
       "5",
       "\\2005"},
      {"\xE2\x84\xA2", "\\231"},
      {"a\tb\nc\rd", "a b c d"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"\x7F", "?"},
      {"\xC2\x85", "?"},  // a C1 control
      {"\x01", "?"},
      {"\xC2\xA0\xC3\xBF", "\\240\\377"},
      {"\xFF", "?"},  // invalid UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(encode_pdf_text(c.in), c.out) << c.in;
}

// Leading # signs are dropped, and six bytes must remain or the colour is black. Each pair is read
// on its own: in #gg00ff the bad red pair gives 0 and blue is still 255, and +f reads as 15.
TEST(ParseHexColor, Cases) {
  struct Case {
    std::string in;
    Rgb out;
  };
  const std::vector<Case> cases = {
      {"#ff8000", {1, 128 / 255.0f, 0}},
      {"ff8000", {1, 128 / 255.0f, 0}},
      {"##ff8000", {1, 128 / 255.0f, 0}},
      {"#FFF", {0, 0, 0}},
      {" #ff8000", {0, 0, 0}},
      {"", {0, 0, 0}},
      {"#gg0000", {0, 0, 0}},
      {"#gg00ff", {0, 0, 1}},
      {"#+f+f+f", {15 / 255.0f, 15 / 255.0f, 15 / 255.0f}},
      {"#\xC3\xA9\xC3\xA9zz", {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.in), c.out) << c.in;
}

// Returns a marker text when nothing is thrown, so a list accepted by mistake shows up as a
// mismatch. Errors of other types are not caught.
std::string range_error(const std::string& text, std::uint32_t count) {
  try {
    parse_page_ranges(text, count);
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::InvalidOperation);
    return e.message();
  }
  return "(no error)";
}

// Order and repeats are kept: 2-4,3 yields page 3 twice. Empty items between commas are skipped.
TEST(PageRanges, Accepted) {
  using V = std::vector<std::uint32_t>;
  struct Case {
    std::string text;
    V pages;
  };
  const std::vector<Case> cases = {
      {"1,3-5,8", {1, 3, 4, 5, 8}},
      {" 2 - 4 ", {2, 3, 4}},
      {"4,2", {4, 2}},
      {"3,3", {3, 3}},
      {"2-4,3", {2, 3, 4, 3}},
      {"1,,2", {1, 2}},
      {"1,", {1}},
      {"4-4", {4}},
      {"+2", {2}},
      {"007", {7}},
      {"\xC2\xA0"
       "5\xE3\x80\x80",
       {5}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_ranges(c.text, 10), c.pages) << c.text;
}

// A range splits at its first hyphen, so -3 has an empty start and 1-2-3 has the end 2-3.
// 4294967296 is one more than 32 bits hold, so it counts as no number rather than as out of
// bounds.
TEST(PageRanges, RefusedWithExactMessages) {
  struct Case {
    std::string text;
    std::uint32_t count;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", 10, "No valid pages specified"},
      {" , ,", 10, "No valid pages specified"},
      {"0", 10, "Page 0 out of bounds (1..=10)"},
      {"11", 10, "Page 11 out of bounds (1..=10)"},
      {"5-3", 10, "Page range 5-3 out of bounds (1..=10)"},
      {"0-2", 10, "Page range 0-2 out of bounds (1..=10)"},
      {"9-12", 10, "Page range 9-12 out of bounds (1..=10)"},
      {"-3", 10, "Invalid page number: ''"},
      {"3-", 10, "Invalid page number: ''"},
      {"1-2-3", 10, "Invalid page number: '2-3'"},
      {"1 2", 10, "Invalid page number: '1 2'"},
      {"x", 10, "Invalid page number: 'x'"},
      {"3 - y", 10, "Invalid page number: ' y'"},
      {"++2", 10, "Invalid page number: '++2'"},
      {"4294967296", 10, "Invalid page number: '4294967296'"},
      {"1", 0, "Page 1 out of bounds (1..=0)"},
      {"2,x", 10, "Invalid page number: 'x'"},
  };
  for (const auto& c : cases) EXPECT_EQ(range_error(c.text, c.count), c.message) << c.text;
}

// Unlike parsing, filtering drops 0 and 99 without an error and keeps both 3s.
TEST(PageRanges, FilterValidPageNumbers) {
  EXPECT_EQ(filter_valid_page_numbers({0, 3, 99, 3}, 5), (std::vector<std::uint32_t>{3, 3}));
}

TEST(Unicode, TrimWhiteSpace) {
  EXPECT_EQ(trim_unicode_white_space("\t\n x y \xC2\xA0"), "x y");
  EXPECT_EQ(trim_unicode_white_space("   "), "");
  EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x83"
                                     "a"),
            "a");
}

}  // namespace
}  // namespace rz::engine
