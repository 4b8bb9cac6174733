// Plain text as PDF pages of Helvetica: wrapping, pagination, and what a
// second reader finds on the pages.

#include "pdf_engine/annotate/text_pages.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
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

TEST(TextPages, WrapsAtWordsBelow87Bytes) {
  const std::string eighty_six = words(1, 40) + " " + words(1, 45);  // 40 + 1 + 45
  struct Case {
    std::string line;
    Lines expected;
  } cases[] = {
      {"", {""}},
      {" \t ", {""}},
      {"  two \t  words  ", {"two words"}},
      {eighty_six, {eighty_six}},
      {eighty_six + "x", {std::string(40, 'a'), std::string(45, 'a') + "x"}},
      {std::string(90, 'q'), {std::string(90, 'q')}},
      // Nine 8-letter words make 80 bytes; a tenth would make 89.
      {words(11, 8), {words(9, 8), "jjjjjjjj kkkkkkkk"}},
      {"a\rb", {"a b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(wrap_line(c.line), c.expected);
  }
  std::string accented;
  for (int i = 0; i < 30; ++i) accented += "\xC3\xA9\xC3\xA9 ";  // "éé " 30 times
  const Lines wrapped = wrap_line(accented);
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(wrapped[0].size(), 84u);  // 17 words of 4 bytes and 16 spaces; an 18th would make 89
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

  // Nothing to set still gives one empty A4 page.
  test::write_file(out, build_text_pages_pdf({}));
  EXPECT_NE(test::pdfinfo(out).find("Pages:           1"), std::string::npos);
  EXPECT_NE(test::pdfinfo(out).find("595 x 842"), std::string::npos);
  PdfDocument document = load_document_file(out);
  EXPECT_EQ(document.pages()[0].get("Contents").stream_data(), "BT /F1 11 Tf 14 TL 45 795 Td ET\n");
}

}  // namespace
}  // namespace rz::engine
