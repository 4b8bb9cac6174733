/*
 * Checks headers and footers twice over: as exact drawing operators, and in finished PDFs as other
 * programs read them. The string tests call the text and layout functions directly and pin
 * positions, sizes and letter order. The file tests write a small PDF into a fresh folder, run
 * add_header_footer_file on it and read the result back through command-line tools such as
 * pdftotext and pdffonts, which must be installed. words_of turns the reported word boxes into
 * numbers that can be held against the page edges.
 */
#include "pdf_engine/document/header_footer.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/unicode.h"
#include "pdf_engine/core/arabic_order.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::payload::HeaderFooterOptions;
using rz::test::RawPdf;
using rz::test::TempDir;

// Fills only the two centre slots; tests that need a left or right slot set it on the result.
HeaderFooterOptions slots(std::string header_center, std::string footer_center, bool page_numbers,
                          float size = 10) {
  HeaderFooterOptions o;
  o.header_center = std::move(header_center);
  o.footer_center = std::move(footer_center);
  o.include_page_numbers = page_numbers;
  o.font_size = size;
  return o;
}

struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

// Words with their boxes as the user sees the crop box (y grows downwards).
std::vector<Word> words_of(const std::string& path) {
  const auto out = rz::test::run_program({"pdftotext", "-cropbox", "-bbox", path, "-"}).out;
  std::vector<Word> words;
  // Searching again from one past the last hit moves on to the next tag. The boxes of all pages
  // end up in one list, with nothing to tell the pages apart.
  for (auto at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    Word w;
    std::sscanf(out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x0, &w.y0,
                &w.x1, &w.y1);
    // The text runs from the tag's ">" to the next "<", so ">Headline</word>" gives "Headline".
    const auto start = out.find('>', at) + 1;
    w.text = out.substr(start, out.find('<', start) - start);
    words.push_back(w);
  }
  return words;
}

TEST(PagePlaceholders, ReplacesExactlyTheTwoNames) {
  struct Case {
    std::string text, expected;
  };
  // Names match in lower case only, a name may occur more than once, and in "{{page}}" just the
  // inner part is replaced, which leaves the outer braces around the 3.
  const std::vector<Case> cases = {
      {"Page {page} of {total}", "Page 3 of 12"},
      {"{PAGE} {Total}", "{PAGE} {Total}"},
      {"{page}{page}-{total}", "33-12"},
      {"{{page}}", "{3}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_page_placeholders(c.text, 3, 12), c.expected) << c.text;
}

TEST(HeaderFooterContent, PlacesTheSlotsAlongTheEdges) {
  // Widths are estimated as 0.52 x size per character. "Report" is 6 x 5.2 = 31.2 wide, so it
  // starts at (595 - 31.2) / 2 = 281.90; "Page 2 of 5" is 57.2 wide and starts at 268.90. The
  // baselines lie 24 below the top edge (842 - 24 = 818) and 18 above the bottom.
  EXPECT_EQ(
      header_footer_content(slots("Report", "", true), 2, 5, {0, 0, 595, 842}, 0),
      "q 0.25 0.25 0.25 rg BT /QuorvaF1 10.0 Tf 281.90 818.00 Td (Report) Tj ET BT /QuorvaF1 10.0 Tf 268.90 "
      "18.00 Td (Page 2 of 5) Tj ET Q\n");
  // With nothing to show, the colour and the q/Q pair are still written, but no text block.
  EXPECT_EQ(header_footer_content(slots("", "", false), 1, 1, {0, 0, 595, 842}, 0),
            "q 0.25 0.25 0.25 rg Q\n");

  HeaderFooterOptions all;
  all.header_left = "a";
  all.header_right = "bb";
  all.footer_left = "c";
  all.footer_right = std::string(200, 'w');  // wider than the page: starts at the left margin
  all.font_size = 30;
  // The box does not start at 0, so each edge must be taken from it: left 10 + 36 = 46, top 420 -
  // 24 = 396, bottom 20 + 18 = 38. "bb" is 2 x 24 x 0.52 = 24.96 wide and ends at 310 - 36 = 274,
  // so it starts at 249.04. The asked size of 30 comes out as 24.
  EXPECT_EQ(header_footer_content(all, 1, 1, {10, 20, 310, 420}, 0),
            "q 0.25 0.25 0.25 rg BT /QuorvaF1 24.0 Tf 46.00 396.00 Td (a) Tj ET BT /QuorvaF1 24.0 Tf 249.04 "
            "396.00 Td "
            "(bb) Tj ET BT /QuorvaF1 24.0 Tf 46.00 38.00 Td (c) Tj ET BT /QuorvaF1 24.0 Tf 46.00 38.00 Td (" +
                std::string(200, 'w') + ") Tj ET Q\n");
}

TEST(HeaderFooterContent, PageNumbersFillOnlyABlankFooterCentre) {
  struct Case {
    std::string footer_center;
    bool page_numbers;
    std::string drawn;
  };
  // Spaces count as blank when page numbers are on, and are drawn as they stand when they are off.
  // A footer with its own text wins over the automatic number.
  const std::vector<Case> cases = {
      {"  ", true, "(Page 4 of 9)"},
      {"", true, "(Page 4 of 9)"},
      {"Confidential", true, "(Confidential)"},
      {"  ", false, "(  )"},
      {"{page}/{total}", false, "(4/9)"},
  };
  for (const auto& c : cases) {
    const auto content =
        header_footer_content(slots("", c.footer_center, c.page_numbers), 4, 9, {0, 0, 600, 800}, 0);
    EXPECT_NE(content.find(c.drawn), std::string::npos) << c.footer_center << " -> " << content;
    // The automatic text must be missing wherever another text is expected, not merely be drawn
    // beside it.
    EXPECT_EQ(content.find("Page 4") != std::string::npos, c.drawn == "(Page 4 of 9)") << content;
  }
  // A size of 2 is raised to 7, the lower counterpart of the 30 that becomes 24 above.
  EXPECT_NE(header_footer_content(slots("x", "", false, 2), 1, 1, {0, 0, 600, 800}, 0).find("7.0 Tf"),
            std::string::npos);
}

TEST(HeaderFooter, EveryPageShowsItsNumbers) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(3).bytes());
  HeaderFooterOptions o = slots("", "", true, 10);
  o.header_left = "Minutes";
  o.header_right = "Sheet {page}/{total}";
  EXPECT_EQ(add_header_footer_file(in, out, o), 3u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  for (int page = 1; page <= 3; ++page) {
    const auto text = rz::test::pdftotext(out, page);
    const auto n = std::to_string(page);
    EXPECT_NE(text.find("Minutes"), std::string::npos) << text;
    EXPECT_NE(text.find("Sheet " + n + "/3"), std::string::npos) << text;
    EXPECT_NE(text.find("Page " + n + " of 3"), std::string::npos) << text;
    // The line break tells the page's own "Page 1" from the new footer "Page 1 of 3", which also
    // begins that way.
    EXPECT_NE(text.find("Page " + n + "\n"), std::string::npos) << text;  // the old content
  }
}

// Text Helvetica cannot show comes out as typed (not as "?"), laid out by its
// real width; Western text stays in Helvetica without an embedded font.
TEST(HeaderFooter, SlotsInAnyScriptReadBackAsTyped) {
  struct Case {
    std::string header, footer;
    bool embeds;
    double slack;  // Helvetica's width is estimated from the character count
  };
  // Text that needs an embedded font is measured, so 2 points of slack will do; the Helvetica case
  // allows 8 for its estimate.
  const Case cases[] = {
      {"Отчёт за квартал", "Стр. {page} из {total}", true, 2},
      {"Ωμέγα Δέλτα", "Σελίδα {page}", true, 2},
      {"机密文件", "第{page}页", true, 2},
      {"Café Zoë", "Seite {page}", false, 8},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
    HeaderFooterOptions o = slots(c.header, "", false, 12);
    o.footer_right = c.footer;
    EXPECT_EQ(add_header_footer_file(in, out, o), 2u);
    EXPECT_TRUE(rz::test::qpdf_check(out)) << c.header;
    const auto text = rz::test::pdftotext(out, 2);
    EXPECT_NE(text.find(c.header), std::string::npos) << text;
    // The expected footer is expanded the same way for page 2 of 2, so "Seite {page}" is looked
    // for as "Seite 2".
    EXPECT_NE(text.find(expand_page_placeholders(c.footer, 2, 2)), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    const auto fonts = rz::test::run_program({"pdffonts", out}).out;
    EXPECT_EQ(fonts.find("CID TrueType") != std::string::npos, c.embeds) << fonts;

    // Centred on the A4 page as measured, and the right slot ends at its margin.
    double head_left = 1e9, head_right = 0, foot_right = 0;
    // Both pages are in the list, but the slots sit at the same place on each. The limits 40 and
    // 700 pick out the top and bottom strips and leave out what lies between.
    for (const Word& w : words_of(out)) {
      if (w.y1 < 40) head_left = std::min(head_left, w.x0), head_right = std::max(head_right, w.x1);
      if (w.y0 > 700) foot_right = std::max(foot_right, w.x1);
    }
    EXPECT_NEAR((head_left + head_right) / 2, 297.5, c.slack) << c.header;
    // The right margin is 36, so the last word should end at 559.
    EXPECT_NEAR(foot_right, 595 - 36, c.slack) << c.footer;
  }
}

std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) rz::append_utf8(out, c);
  return out;
}

// Arabic is drawn in its joined forms, Arabic and Hebrew right to left, with left-to-right
// stretches (numbers, Latin words) kept in their own order.
TEST(ArabicStamp, LettersJoinAndRightToLeftStretchesAreDrawnFromTheRight) {
  struct Case {
    std::string text;
    std::u32string drawn;
  };
  // The drawn strings are listed from left to right, so the first Arabic letter comes last. The
  // first case has four letters but three shapes, because lam and alef merge into one. In the
  // mixed cases "2024 Report" stays in its own order and lands to the left of the Arabic word that
  // precedes it.
  const Case cases[] = {
      // Seen initial, lam-alef final, meem isolated (alef does not join forward).
      {"سلام", U"\uFEE1\uFEFC\uFEB3"},
      {"لا", U"\uFEFB"},
      {"Report تقرير", U"Report \uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      {"تقرير 2024", U"2024 \uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      {"تقرير 2024 Report", U"2024 Report \uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      // A mark stays after the letter it sits on.
      {"بَب", U"\uFE90\uFE91\u064E"},
      // Hebrew has no joined forms; it is only read from the right.
      {"שלום 3", U"3 \u05DD\u05D5\u05DC\u05E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(arabic_drawn_order(c.text), utf8_of(c.drawn)) << c.text;
  // One right-to-left letter anywhere is enough, and Hebrew counts as well as Arabic; text merely
  // outside Latin, such as Greek, does not.
  EXPECT_TRUE(has_right_to_left("a سلام"));
  EXPECT_TRUE(has_right_to_left("שלום"));
  EXPECT_FALSE(has_right_to_left("Ωμέγα"));
}

TEST(HeaderFooter, ArabicSlotsReadBackInReadingOrder) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
  HeaderFooterOptions o = slots("سلام", "صفحة {page}", false, 12);
  add_header_footer_file(in, out, o);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  // Poppler gives the joined forms back in reading order, between direction marks.
  std::string text = rz::test::pdftotext(out, 2);
  for (const std::string mark : {"\u202A", "\u202B", "\u202C"}) {
    // Every pass erases one mark and searches from the start again, so the loop ends when none is
    // left. Marks left inside would break up the strings searched for below.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
  }
  // These are the three shapes of the ArabicStamp case in the opposite order: seen first, meem
  // last.
  EXPECT_NE(text.find(utf8_of(U"\uFEB3\uFEFC\uFEE1")), std::string::npos) << text;
  EXPECT_NE(text.find(utf8_of(U"\uFEBB\uFED4\uFEA4\uFE94 2")), std::string::npos) << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

TEST(HeaderFooter, RotatedPagesCarryTheTextsAlongTheEdgesTheUserSees) {
  for (const int rotation : {0, 90, 180, 270}) {
    RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The rotation stands on the page tree node, not on the page, so it takes effect only if
    // inherited values are looked up.
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate " + std::to_string(rotation) + " >>");
    // The crop box is set in from the media box on all sides, so text placed by the wrong box
    // would miss the expected positions.
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 600] /CropBox [10 20 390 580] >>");
    pdf.end_revision("/Root 1 0 R");
    TempDir dir;
    const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
    rz::test::write_file(in, pdf.bytes());
    HeaderFooterOptions o = slots("", "", false, 12);
    o.header_left = "Headline";
    o.footer_right = "Footnote";
    add_header_footer_file(in, out, o);

    // pdftotext gives word boxes as shown, on the crop box of 380 x 560.
    const double width = rotation % 180 ? 560 : 380, height = rotation % 180 ? 380 : 560;
    const auto words = words_of(out);
    // Fatal, since the next lines index both words. They are then told apart by text, because
    // their order in the output may change with the rotation.
    ASSERT_EQ(words.size(), 2u) << rotation;
    const Word& head = words[0].text == "Headline" ? words[0] : words[1];
    const Word& foot = words[0].text == "Footnote" ? words[0] : words[1];
    // Level text, the header at the top left, the footer at the bottom right.
    EXPECT_GT(head.x1 - head.x0, 2 * (head.y1 - head.y0)) << rotation;
    EXPECT_NEAR(head.x0, 36, 2) << rotation;
    EXPECT_LT(head.y1, 30) << rotation;
    // The footer should end at 380 - 36 = 344 on an upright page and at 560 - 36 = 524 on a
    // sideways one. The slack of 4 covers the estimated width.
    EXPECT_NEAR(foot.x1, width - 36, 4) << rotation;
    EXPECT_GT(foot.y0, height - 35) << rotation;
  }
}

}  // namespace
}  // namespace rz::engine
