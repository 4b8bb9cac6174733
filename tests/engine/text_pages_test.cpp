// Plain text as PDF pages of Helvetica: wrapping, pagination, and what a
// second reader finds on the pages.

#include "pdf_engine/compose/text_pages.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/font_metrics.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using Lines = std::vector<std::string>;

std::string words(int count, int letters) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += std::string(static_cast<std::size_t>(letters), static_cast<char>('a' + i % 26));
  }
  return out;
}

// Width of a set line in points, 11-point Helvetica.
double set_width(const std::string& line) {
  return standard_text_width("Helvetica", line) * 11;
}

TEST(TextPages, WrapsByTheFacesWidthsBetweenTheMargins) {
  const std::string wordwide = "WORDWIDE";  // 63.5 points at 11
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += (i ? " " : "") + wordwide;
  struct Case {
    std::string line;
    Lines expected;
  } cases[] = {
      {"", {""}},
      {" \t ", {""}},
      {"  two \t  words  ", {"two words"}},
      {"a\rb", {"a b"}},
      // Nine capital words are 596 points, wider than the page: seven fit the 505.
      {nine, {nine.substr(0, 7 * 9 - 1), wordwide + " " + wordwide}},
      // A word wider than a line is cut, so none of it leaves the page.
      {std::string(120, 'W'), {std::string(48, 'W'), std::string(48, 'W'), std::string(24, 'W')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(wrap_line(c.line), c.expected);
  }

  // Lowercase prose: every line within the margins, greedy, and no word lost.
  std::string prose;
  for (int i = 0; i < 60; ++i) prose += (i ? " " : "") + std::string(3 + i % 9, static_cast<char>('a' + i % 26));
  const Lines wrapped = wrap_line(prose);
  std::string joined;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    EXPECT_LE(set_width(wrapped[i]), 505.0) << wrapped[i];
    if (i + 1 < wrapped.size()) {
      const std::string next_word = wrapped[i + 1].substr(0, wrapped[i + 1].find(' '));
      EXPECT_GT(set_width(wrapped[i] + " " + next_word), 505.0) << wrapped[i];
    }
    joined += (i ? " " : "") + wrapped[i];
  }
  EXPECT_EQ(joined, prose);
}

TEST(TextPages, PaginatesTextLinesIntoPagesOf48) {
  EXPECT_EQ(paginate_text(""), Lines{""});
  EXPECT_EQ(paginate_text("\n"), Lines{""});
  EXPECT_EQ(paginate_text("\n\n"), Lines{"\n"});
  EXPECT_EQ(paginate_text("one\r\ntwo\n\n  three  \n"), Lines{"one\ntwo\n\nthree"});
  std::string text;
  for (int i = 0; i < 49; ++i) text += "line " + std::to_string(i) + "\n";
  const Lines pages = paginate_text(text);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], "line 48");
  EXPECT_EQ(chunk_lines({"a", "b", "c"}, 2), (Lines{"a\nb", "c"}));
}

TEST(TextPages, EachPageTextStartsAPageAndLongOnesContinue) {
  test::TempDir dir;
  std::string long_text;
  for (int i = 1; i <= 53; ++i) long_text += "row" + std::to_string(i) + "\n";
  const std::string out = dir.file("out.pdf");
  test::write_file(out,
                   build_text_pages_pdf({"Hello (world) \\ caf\xC3\xA9\n\nafter a blank", long_text, ""}));

  EXPECT_TRUE(test::qpdf_check(out));
  EXPECT_NE(test::pdfinfo(out).find("Pages:           4"), std::string::npos);
  const std::string first = test::pdftotext(out, 1);
  EXPECT_EQ(first.rfind("Hello (world) \\ caf\xC3\xA9\n", 0), 0u) << first;
  EXPECT_NE(first.find("after a blank"), std::string::npos);
  const std::string second = test::pdftotext(out, 2);
  EXPECT_NE(second.find("row1\n"), std::string::npos);
  EXPECT_NE(second.find("row52"), std::string::npos);
  EXPECT_EQ(second.find("row53"), std::string::npos);
  EXPECT_EQ(test::pdftotext(out, 3).rfind("row53\n", 0), 0u);
  EXPECT_EQ(test::pdftotext(out, 4), "\f");

  // A line of capitals keeps every word on the page.
  std::string capitals;
  for (int i = 0; i < 9; ++i) capitals += (i ? " WORDWIDE" : "WORDWIDE");
  test::write_file(out, build_text_pages_pdf({capitals}));
  std::string found = test::pdftotext(out, 1);
  std::size_t count = 0;
  for (std::size_t at = found.find("WORDWIDE"); at != std::string::npos; at = found.find("WORDWIDE", at + 1)) ++count;
  EXPECT_EQ(count, 9u) << found;

  // Nothing to set still gives one empty A4 page.
  test::write_file(out, build_text_pages_pdf({}));
  EXPECT_NE(test::pdfinfo(out).find("Pages:           1"), std::string::npos);
  EXPECT_NE(test::pdfinfo(out).find("595 x 842"), std::string::npos);
  PdfDocument document = load_document_file(out);
  EXPECT_EQ(document.pages()[0].get("Contents").stream_data(), "BT /F1 11 Tf 14 TL 45 795 Td ET\n");
}

}  // namespace
}  // namespace rz::engine
