// PDF to Word through the page texts and LibreOffice Writer: the paragraphs
// rebuilt from the text library's lines, the flowing document, the check of
// Writer's result, and whole conversions read back as a reader sees them.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/convert/pdf_to_docx.h"
#include "pdf_engine/convert/reflow_text.h"
#include "support/column_pdf.h"
#include "support/office_package.h"
#include "support/scoped_env.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

namespace fs = std::filesystem;
using Paragraphs = std::vector<std::string>;

TEST(ReflowText, ParagraphsComeFromBlocksAndShortLastLines) {
  struct Case {
    std::string text;
    Paragraphs paragraphs;
  };
  const Case cases[] = {
      // A title and a byline shorter than the running text are their own
      // paragraphs; so is a paragraph ended by its short last line.
      {"A Short Title\nThe Author\nRunning text of the first paragraph goes on\nand on through a line of about "
       "the same\nlength until it ends.\nThe second paragraph starts here and runs\nto its own end.\n",
       {"A Short Title", "The Author",
        "Running text of the first paragraph goes on and on through a line of about the same length until it ends.",
        "The second paragraph starts here and runs to its own end."}},
      // A few words of a widely justified line, given as lines of their own.
      {"the words of a justified line\nspread\napart\nand the text goes on to the\nend.\nNext one.",
       {"the words of a justified line spread apart and the text goes on to the end.", "Next one."}},
      // Blank lines separate blocks; lines are trimmed.
      {"  one block line  \n\n\n second block\r\n", {"one block line", "second block"}},
      // A word split for the line is whole again; a compound keeps its
      // hyphen; a dash standing alone stays a word.
      {"the conversion keeps accep-\ntance of words and the Anglo-\nSaxon names of pages 10-\n20 as they are, dash -\nand all.",
       {"the conversion keeps acceptance of words and the Anglo-Saxon names of pages 10-20 as they are, dash - and all."}},
      {" \n\t\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(page_paragraphs(c.text), c.paragraphs) << c.text;
}

TEST(ReflowText, UnmappedGlyphsAreDroppedAndCounted) {
  std::size_t readable = 0, unreadable = 0;
  // Two C0 controls, one C1 control (U+0087), one private-use mark.
  const std::string kept = readable_page_text("ab\x03 c\x02\n\xC2\x87\xEE\x80\x80 d\xC3\xA9", readable, unreadable);
  EXPECT_EQ(kept, "ab c\n\xEE\x80\x80 d\xC3\xA9");
  EXPECT_EQ(readable, 5u);
  EXPECT_EQ(unreadable, 4u);
}

TEST(ReflowText, FlowingDocumentStartsEachPageOnANewPage) {
  const std::vector<Paragraphs> pages = {{"first <page> & more", "bell\x07 rings"}, {}, {"third"}};
  const std::string doc = flat_text_document(pages);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.c_str())) << doc;
  std::vector<std::pair<std::string, std::string>> paragraphs;  // style, text
  for (const auto& p : xml.select_nodes("//text:p")) {
    paragraphs.emplace_back(p.node().attribute("text:style-name").value(), p.node().text().get());
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Body", "first <page> & more"}, {"Body", "bell rings"}, {"PageStart", ""}, {"PageStart", "third"}};
  EXPECT_EQ(paragraphs, expected);
  const auto page_start = xml.select_node("//style:style[@style:name='PageStart']/style:paragraph-properties");
  EXPECT_STREQ(page_start.node().attribute("fo:break-before").value(), "page");
}

TEST(ReflowText, WordOrderMatchCountsWordsFoundInOrder) {
  const auto words = [](const char* text) { return words_of(text); };
  const auto left_then_right = words("l1 l2 l3 l4 l5 r1 r2 r3 r4 r5");
  struct Case {
    const char* found;
    double share;
  };
  const Case cases[] = {
      {"l1 l2 l3 l4 l5 r1 r2 r3 r4 r5", 1.0},
      {"l1 l2 l3 l4 l5 r1 r2 r3 r4", 0.9},              // one word lost
      {"l1 l2 extra l3 l4 l5 r1 r2 r3 r4 r5 more", 1.0},  // words added
      {"l1 r1 l2 r2 l3 r3 l4 r4 l5 r5", 0.6},           // columns interleaved line by line
      {"r1 r2 r3 r4 r5 l1 l2 l3 l4 l5", 0.5},           // columns swapped
      {"", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(word_order_match(left_then_right, words(c.found)), c.share) << c.found;
  EXPECT_DOUBLE_EQ(word_order_match({}, words("anything")), 1.0);
  EXPECT_EQ(words_of("a\xC2\xA0" "b \t c\n"), (Paragraphs{"a", "b", "c"}));
}

TEST(ReflowText, WordprocessingTextIsSplitAtPageBreaks) {
  const std::string xml =
      "<w:document><w:body>"
      "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>One</w:t><w:tab/><w:t xml:space=\"preserve\">a&amp;b "
      "</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>"
      "<w:p><w:r><w:br w:type=\"page\"/><w:t>&#x3B1;&lt;&#946;</w:t><w:br/><w:t>x</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pageBreakBefore w:val=\"false\"/></w:pPr><w:r><w:t>same</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>last</w:t></w:r></w:p>"
      "</w:body></w:document>";
  const auto pages = wordprocessing_page_texts(xml);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(words_of(pages[0]), (Paragraphs{"One", "a&b", "two"}));
  EXPECT_EQ(words_of(pages[1]), (Paragraphs{"\xCE\xB1<\xCE\xB2", "x", "same"}));
  EXPECT_EQ(words_of(pages[2]), (Paragraphs{"last"}));
}

// Pages this route cannot carry are left to the caller's own document before
// any office program starts: the target stays as it was, nothing is left in
// the temporary folder.
TEST(PdfToDocx, PagesWithoutReadableTextAnswerFalse) {
  test::WatchedTmpdir watched;
  const std::string out = watched.dir().file("out.docx");
  test::write_file(out, std::string("kept"));
  std::vector<Bytes> inputs = {
      build_text_pages_pdf({"A page with plenty of readable words on it.", ""}),  // a blank (scanned) page
      Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 'x'},                   // nothing to read
  };
  if (const std::string tam = test::shared_case("public-pdfs/pdfjs-TAMReview.pdf"); !tam.empty()) {
    inputs.push_back(test::read_file(tam));  // fonts without a character map: control characters
  }
  for (const Bytes& pdf : inputs) {
    EXPECT_FALSE(pdf_bytes_to_docx_via_office(pdf, out));
    EXPECT_EQ(test::as_string(test::read_file(out)), "kept");
  }
  EXPECT_TRUE(watched.tmp_empty());
}

// ---- whole conversions, rendered back by LibreOffice -----------------------

std::vector<std::string> words_in(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Longest common subsequence of the two word lists over the first's length.
double sequence_match(const std::vector<std::string>& expected, const std::vector<std::string>& found) {
  if (expected.empty()) return 1.0;
  std::vector<std::size_t> row(found.size() + 1, 0), next(found.size() + 1, 0);
  for (const std::string& word : expected) {
    for (std::size_t j = 0; j < found.size(); ++j) {
      next[j + 1] = word == found[j] ? row[j] + 1 : std::max(next[j], row[j + 1]);
    }
    std::swap(row, next);
  }
  return static_cast<double>(row.back()) / static_cast<double>(expected.size());
}

int page_count(const std::string& pdf) { return std::stoi(test::info_value(test::pdfinfo(pdf), "Pages")); }

// Converts `pdf` as the page asks for it, renders the DOCX with LibreOffice
// and checks it as a reader would: no fewer pages than the input less one,
// no page holding words of two input pages, words in the PDF's reading order.
void expect_followable_docx(const std::string& pdf, const test::TempDir& dir) {
  const std::string docx = dir.file("converted.docx");
  ASSERT_TRUE(pdf_bytes_to_docx_via_office(test::read_file(pdf), docx));
  ASSERT_TRUE(test::unzip_test(docx));
  const fs::path rendered_dir = dir.path() / "rendered";
  fs::create_directories(rendered_dir);
  const std::string rendered = test::office_to_pdf(docx, rendered_dir.string());
  ASSERT_FALSE(rendered.empty());

  const int input_pages = page_count(pdf);
  const int output_pages = page_count(rendered);
  EXPECT_GE(output_pages, input_pages - 1);

  std::map<std::string, int> page_of_word;  // words found on one input page only
  for (int page = 1; page <= input_pages; ++page) {
    for (const auto& word : words_in(test::pdftotext(pdf, page))) {
      const auto [it, inserted] = page_of_word.emplace(word, page);
      if (!inserted && it->second != page) it->second = 0;
    }
  }
  for (int page = 1; page <= output_pages; ++page) {
    std::set<int> sources;
    for (const auto& word : words_in(test::pdftotext(rendered, page))) {
      if (const auto it = page_of_word.find(word); it != page_of_word.end() && it->second != 0) {
        sources.insert(it->second);
      }
    }
    EXPECT_LE(sources.size(), 1u) << "rendered page " << page << " holds text of " << sources.size() << " pages";
  }
  const auto expected = words_in(test::pdftotext(pdf));
  ASSERT_GT(expected.size(), 100u);
  EXPECT_GE(sequence_match(expected, words_in(test::pdftotext(rendered))), 0.9);
}

TEST(OfficePdfToDocx, ThreePagesComeBackAsThreePagesInOrder) {
  test::TempDir dir;
  std::vector<std::string> pages;
  int counter = 0;
  for (int page = 0; page < 3; ++page) {
    std::string text;
    for (int line = 0; line < 6; ++line) text += test::numbered_sentence(counter, 12) + "\n";
    pages.push_back(text);
  }
  const std::string pdf = dir.file("three.pdf");
  test::write_file(pdf, build_text_pages_pdf(pages));
  expect_followable_docx(pdf, dir);
  const std::string document = test::member_data(test::read_zip(dir.file("converted.docx")), "word/document.xml");
  std::size_t breaks = 0;
  for (std::size_t at = 0; (at = document.find("<w:br w:type=\"page\"/>", at)) != std::string::npos; ++at) ++breaks;
  EXPECT_EQ(breaks, 2u);
}

TEST(OfficePdfToDocx, TwoColumnPaperReadsColumnAfterColumn) {
  test::TempDir dir;
  const std::string pdf = test::two_column_paper_pdf(dir.path().string(), 5);
  ASSERT_FALSE(pdf.empty());
  ASSERT_GE(page_count(pdf), 3);
  expect_followable_docx(pdf, dir);
}

}  // namespace
}  // namespace rz::engine
