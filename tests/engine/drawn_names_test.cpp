// The quick scan of page content against the content parser: wherever the
// scan gives an answer it must be the parser's.

#include <gtest/gtest.h>

#include <random>

#include "pdf_engine/organize/drawn_names.h"

namespace rz::engine {
namespace {

using Names = std::vector<std::string>;
using Fonts = std::set<std::string>;

TEST(DrawnNames, TheScanReadsPlainContentAsTheParserDoes) {
  struct Case {
    std::string content;
    Names xobjects;
    Fonts fonts;
  };
  const std::vector<Case> cases = {
      {"q 40 0 0 40 20 20 cm /Im1 Do Q BT /F1 24 Tf 72 300 Td (Page 1) Tj ET", {"Im1"}, {"F1"}},
      // Names in the order first drawn, each once; the last operand names
      // what Do draws, the first what Tf selects.
      {"/B Do /A Do /B Do /x /C Do 5 /D Do (s) Do /F2 12 Tf /F3 Tf 1 2 Tf", {"B", "A", "C", "D"}, {"F2"}},
      {"/P <</MCID 0 /Alt (a \\) b) /Sub <</N [1 /X true]>>>> BDC /Fm1 Do EMC", {"Fm1"}, {}},
      {"BT[(A)-120(B)]TJ<41 42>Tj/F9 9 Tf(x (nested) y)' 1 2(z)\" T* ET", {}, {"F9"}},
      {"0.5 -.5 +3 4. g /Im2 Do", {"Im2"}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    const auto scanned = scan_drawn_names(c.content);
    ASSERT_TRUE(scanned.has_value()) << c.content;
    EXPECT_TRUE(scanned->readable);
    EXPECT_EQ(scanned->xobjects, c.xobjects) << c.content;
    EXPECT_EQ(scanned->fonts, c.fonts) << c.content;
    EXPECT_EQ(*scanned, parse_drawn_names(c.content)) << c.content;
  }
  // Left to the parser: what the scan does not read itself.
  for (const std::string content :
       {"BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI /Im1 Do", "% a comment\n/Im1 Do", "/Im#31 Do", "/A 1 0 R Do",
        "(open /Im1 Do", "<4G> Tj", "{ } Do", "/F1 12 Tf )", "[/A Do] Do", "<< /A >> BDC", "<< /A 1 /A 2 >> BDC",
        "1.2.3 w", "--5 w", "12345678901234567 w", "/ Do", "q \x80 Q"}) {
    EXPECT_FALSE(scan_drawn_names(content).has_value()) << content;
  }
  // Content the parser refuses is unreadable, whichever way it is read.
  EXPECT_FALSE(read_drawn_names("(open /Im1 Do").readable);
  EXPECT_TRUE(read_drawn_names("% a comment\n/Im1 Do").readable);
}

// Random sequences of tokens, well formed or not, glued with or without
// white space: the scan answers only where it agrees with the parser.
TEST(DrawnNames, TheScanNeverDisagreesWithTheParser) {
  const std::vector<std::string> tokens = {
      "/F1", "/Im1", "/Fm", "12", "-3.5", ".5", "5.", "+7", "(s)", "(a\\)b)", "(n (x) y)", "<4142>", "<4G>",
      "[", "]", "<<", ">>", "Do", "Tf", "Tj", "TJ", "BT", "ET", "q", "Q", "cm", "T*", "'", "\"", "BI", "ID",
      "EI", "%c\n", "{", "}", "R", "true", "null", "/A#20B", "1.2.3", "--5", ")", "(", "<", ">", "/", "\\",
      "d0", "BDC", "/MCID", "0"};
  std::mt19937 random(12345);
  int scanned = 0;
  for (int run = 0; run < 4000; ++run) {
    std::string content;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int t = 0; t < count; ++t) {
      content += tokens[random() % tokens.size()];
      if (random() % 4 != 0) content += random() % 2 ? " " : "\n";
    }
    const auto fast = scan_drawn_names(content);
    if (!fast) continue;
    ++scanned;
    EXPECT_EQ(*fast, parse_drawn_names(content)) << content;
  }
  EXPECT_GT(scanned, 400);  // the comparison is not left to the parser alone
}

}  // namespace
}  // namespace rz::engine
