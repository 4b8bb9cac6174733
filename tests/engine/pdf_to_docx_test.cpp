// PDF to Word through the page texts and LibreOffice Writer: the paragraphs
// rebuilt from the text library's lines, the flowing document, the check of
// Writer's result, and whole conversions read back as a reader sees them.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/core/base64.h"
#include "pdf_engine/image/encode.h"
#include "pdf_engine/convert/page_pictures.h"
#include "pdf_engine/convert/pdf_to_docx.h"
#include "pdf_engine/convert/reflow_text.h"
#include "support/column_pdf.h"
#include "support/image_fixtures.h"
#include "support/office_package.h"
#include "support/page_fixtures.h"
#include "support/raw_pdf.h"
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

TEST(ReflowText, PicturesFollowTheirPageInsideTheMargins) {
  const std::vector<std::vector<PagePicture>> pictures = {
      {{"\x89PNG-a", 2.0, 1.5}, {"\x89PNG-bb", 20.0, 4.0}},  // the second is wider than the page
      {},
      {{"\x89PNG-ccc", 1.0, 30.0}}};                         // and this one taller
  const std::string doc = flat_text_document({{"one"}, {"two"}, {"three"}}, pictures);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.c_str())) << doc;
  std::vector<std::string> flow;  // paragraph texts and picture sizes in document order
  for (const auto& p : xml.select_nodes("//text:p")) {
    const auto frame = p.node().child("draw:frame");
    if (!frame) {
      flow.push_back(p.node().text().get());
      continue;
    }
    const std::string data = frame.child("draw:image").child("office:binary-data").text().get();
    flow.push_back(std::string(frame.attribute("svg:width").value()) + " x " + frame.attribute("svg:height").value() +
                   " " + test::as_string(base64_decode(data)));
  }
  const std::vector<std::string> expected = {"one", "2.000in x 1.500in \x89PNG-a", "7.000in x 1.400in \x89PNG-bb",
                                             "two", "three", "0.317in x 9.500in \x89PNG-ccc"};
  EXPECT_EQ(flow, expected);
}

TEST(ReflowText, EachPageTakesItsOwnSizeAndItsPicturesFitIt) {
  // Letter, Letter turned, A5 with a picture wider than it, Letter again, and a
  // poster larger than Word takes.
  const std::vector<PageSizeIn> sizes = {{8.5, 11}, {11, 8.5}, {5.83, 8.27}, {8.5, 11}, {44, 30}};
  const std::vector<std::vector<PagePicture>> pictures = {{}, {}, {{"\x89PNG-a", 7.0, 3.5}}, {}, {}};
  const std::string doc = flat_text_document({{"one", "more"}, {"two"}, {"three"}, {}, {"five"}}, pictures, sizes);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.c_str())) << doc;

  // The size, orientation and margin of the page that each page's first paragraph opens.
  std::vector<std::string> opened;
  for (const auto& p : xml.select_nodes("//text:p")) {
    const std::string style = p.node().attribute("text:style-name").value();
    if (style == "Body") continue;
    const auto paragraph =
        xml.select_node(("//style:style[@style:name='" + style + "']").c_str()).node();
    const std::string master = paragraph.attribute("style:master-page-name").value();
    const std::string layout =
        xml.select_node(("//style:master-page[@style:name='" + master + "']").c_str()).node().attribute("style:page-layout-name").value();
    const auto props =
        xml.select_node(("//style:page-layout[@style:name='" + layout + "']/style:page-layout-properties").c_str()).node();
    const std::string breaks = paragraph.child("style:paragraph-properties").attribute("fo:break-before").value();
    opened.push_back(std::string(props.attribute("fo:page-width").value()) + " x " + props.attribute("fo:page-height").value() +
                     " " + props.attribute("style:print-orientation").value() + " " + props.attribute("fo:margin").value() +
                     (breaks == "page" ? " break" : ""));
  }
  const std::vector<std::string> expected = {
      "8.500in x 11.000in portrait 0.600in",        "11.000in x 8.500in landscape 0.600in break",
      "5.830in x 8.270in portrait 0.583in break",   "8.500in x 11.000in portrait 0.600in break",
      "22.000in x 15.000in landscape 0.600in break"};
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(xml.select_nodes("//style:page-layout[@style:name!='Page']").size(), 4u);  // one per distinct size

  // The A5 page leaves 5.83 - 2 x 0.583 - 0.3 inches for a picture.
  const auto frame = xml.select_node("//draw:frame").node();
  EXPECT_STREQ(frame.attribute("svg:width").value(), "4.364in");
  EXPECT_STREQ(frame.attribute("svg:height").value(), "2.182in");

  // Sizes that are not one per page, or not sizes, leave the office suite's default page.
  for (const auto& wrong : {std::vector<PageSizeIn>{{8.5, 11}}, std::vector<PageSizeIn>{{8.5, 11}, {0, 11}}}) {
    const std::string plain = flat_text_document({{"one"}, {"two"}}, {}, wrong);
    EXPECT_EQ(plain, flat_text_document({{"one"}, {"two"}}));
  }
}

TEST(PagePictures, TheListOfPdfimagesIsReadByColumn) {
  const std::string listing =
      "page   num  type   width height color comp bpc  enc interp  object ID x-ppi y-ppi size ratio\n"
      "--------------------------------------------------------------------------------------------\n"
      "   1     0 image     161    47  gray    1   8  image  yes  [inline]     109   108    0B 0.0%\n"
      "   2     3 smask      80    15  gray    1   8  image  no        40  0   72.5   108  578B  16%\n"
      "  12    14 image      47   161  index   1   8  jpx    no        42  0     -     -  1110B  15%\n";
  const auto pictures = parse_picture_list(listing);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].page, 1u);
  EXPECT_EQ(pictures[0].type, "image");
  EXPECT_EQ(pictures[0].width_px, 161u);
  EXPECT_DOUBLE_EQ(pictures[0].ppi, 109);
  EXPECT_EQ(pictures[1].number, 3u);
  EXPECT_EQ(pictures[1].type, "smask");
  EXPECT_DOUBLE_EQ(pictures[1].ppi, 72.5);
  EXPECT_EQ(pictures[2].page, 12u);
  EXPECT_EQ(pictures[2].height_px, 161u);
  EXPECT_DOUBLE_EQ(pictures[2].ppi, 0);
  // Output cut at the front (its header lost) is not guessed at.
  EXPECT_TRUE(parse_picture_list(listing.substr(listing.find("   1"))).empty());
}

// Pictures are listed and written a few pages at a time (pdfimages numbers
// them afresh each run): each lands on its own page, whatever run found it.
TEST(PagePictures, EachPictureStaysWithItsPage) {
  test::TempDir dir;
  std::string pixels;
  for (int i = 0; i < 40 * 40; ++i) pixels += {static_cast<char>(i * 7), '\x40', static_cast<char>(i)};
  test::RawPdf raw;
  const int pages = 45;
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    const int page = 10 + 2 * p, content = 11 + 2 * p;
    kids += std::to_string(page) + " 0 R ";
    raw.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /A 3 0 R /B 4 0 R "
                     ">> >> /Contents " + std::to_string(content) + " 0 R >>");
    // Pages 1, 21 and 44 show the picture at 1, 2 and 3 inches.
    std::string ops;
    if (p == 0 || p == 20 || p == 43) ops += "q " + std::to_string(72 * (p == 0 ? 1 : p == 20 ? 2 : 3)) + " 0 0 " +
                                               std::to_string(72 * (p == 0 ? 1 : p == 20 ? 2 : 3)) + " 72 72 cm /A Do Q\n";
    // Specks on every page: the list of the whole document would be longer
    // than the output kept of a child.
    for (int speck = 0; speck < 16; ++speck) ops += "q 4 0 0 4 300 " + std::to_string(300 + 10 * speck) + " cm /B Do Q\n";
    raw.stream(content, "", ops);
  }
  raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  raw.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  raw.stream(3, "/Type /XObject /Subtype /Image /Width 40 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8", pixels);
  raw.stream(4, "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8",
             pixels.substr(0, 48));
  raw.end_revision("/Root 1 0 R");
  const fs::path work = dir.path() / "work";
  fs::create_directories(work);
  const std::string pdf = (work / "pictures.pdf").string();
  test::write_file(pdf, raw.bytes());

  const auto pictures = page_pictures(pdf, work.string(), pages);
  ASSERT_EQ(pictures.size(), static_cast<std::size_t>(pages));
  std::map<std::size_t, double> widths;  // page -> inches
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (const PagePicture& picture : pictures[i]) {
      EXPECT_TRUE(picture.image.starts_with("\x89PNG")) << i;
      widths[i + 1] = picture.width_in;
    }
  }
  EXPECT_EQ(widths.size(), 3u);
  // pdfimages gives whole pixels per inch: 40 / 13 for 3 inches.
  EXPECT_NEAR(widths[1], 1.0, 0.1);
  EXPECT_NEAR(widths[21], 2.0, 0.1);
  EXPECT_NEAR(widths[44], 3.0, 0.1);
  EXPECT_EQ(pictures[20].size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);  // the runs' files are gone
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
  // A page-break run before any text: the first page is blank.
  const auto blank_first = wordprocessing_page_texts(
      "<w:body><w:p><w:pPr/><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:body>");
  ASSERT_EQ(blank_first.size(), 2u);
  EXPECT_EQ(words_of(blank_first[1]), (Paragraphs{"second"}));
}

TEST(PagePictures, BlankMeansEveryPixelIsPaper) {
  struct Case {
    std::string pgm;
    bool blank;
  };
  const Case cases[] = {
      {"P5\n2 2\n255\n\xff\xff\xf5\xff", true},
      {"P5 2 2 255 \xff\xff\xf4\xff", false},            // one grey pixel
      {"P5\n# made here\n2 1\n255\n\xff\xff", true},
      {"P5\n2 2\n255\n\xff\xff\xff", false},           // cut short
      {"P5\n2 2\n65535\n\xff\xff\xff\xff\xff\xff\xff\xff", false},
      {"P6\n1 1\n255\n\xff\xff\xff", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pgm_is_blank(c.pgm), c.blank) << c.pgm;
}

// Pages this route cannot carry are left to the caller's own document before
// any office program starts: the target stays as it was, nothing is left in
// the temporary folder.
TEST(PdfToDocx, PagesWithoutReadableTextAnswerFalse) {
  test::WatchedTmpdir watched;
  const std::string out = watched.dir().file("out.docx");
  test::write_file(out, std::string("kept"));
  std::vector<Bytes> inputs = {
      [] {  // a scanned page: no text, only a picture
        std::string grey(32 * 32, '\x60');
        test::RawPdf raw;
        raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        raw.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        raw.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /S 5 0 R >> >> "
                      "/Contents 4 0 R >>");
        raw.stream(4, "", "q 595 0 0 842 0 0 cm /S Do Q\n");
        raw.stream(5, "/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray /BitsPerComponent 8",
                   grey);
        raw.end_revision("/Root 1 0 R");
        return raw.bytes();
      }(),
      build_text_pages_pdf({"A page with plenty of readable words on it.", "p. 2"}),  // next to no text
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
  ASSERT_GT(expected.size(), 20u);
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

// Pages of text with figures (and a speck too small to be one) between their
// lines: each figure comes along at its drawn size, after its page's text; a
// JPEG stays JPEG.
TEST(OfficePdfToDocx, FiguresComeAlongWithTheirPage) {
  test::TempDir dir;
  const auto image = [](int side, const std::string& extra) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8" + extra;
  };
  std::string pixels;
  for (int i = 0; i < 64 * 64; ++i) pixels += {static_cast<char>(i % 64 * 4), static_cast<char>(i / 64 * 4), '\x80'};
  const Bytes jpeg = encode_jpeg(test::pattern_image(48, 48, PixelLayout::Rgb));
  const auto page = [](int contents, const std::string& pictures) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> /XObject << " +
           pictures + " >> >> /Contents " + std::to_string(contents) + " 0 R >>";
  };
  test::RawPdf raw;
  raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  raw.object(2, "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 2 >>");
  raw.object(3, page(4, "/Im1 6 0 R /Dot 7 0 R"));
  raw.stream(4, "",
             "BT /F1 12 Tf 72 770 Td (A page with a figure below this line of text.) Tj ET\n"
             "q 288 0 0 288 72 460 cm /Im1 Do Q q 8 0 0 8 400 460 cm /Dot Do Q\n"
             "BT /F1 12 Tf 72 440 Td (Figure 1. The caption under the figure.) Tj ET\n");
  raw.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  raw.stream(6, image(64, ""), pixels);
  raw.stream(7, image(8, ""), pixels.substr(0, 8 * 8 * 3));
  raw.object(8, page(9, "/Photo 10 0 R"));
  raw.stream(9, "",
             "BT /F1 12 Tf 72 770 Td (The second page shows a photograph below.) Tj ET\n"
             "q 144 0 0 144 72 600 cm /Photo Do Q\n");
  raw.stream(10, image(48, " /Filter /DCTDecode"), test::as_string(jpeg));
  raw.end_revision("/Root 1 0 R");
  const std::string pdf = dir.file("figure.pdf");
  test::write_file(pdf, raw.bytes());

  expect_followable_docx(pdf, dir);
  const auto names = test::member_names(test::read_zip(dir.file("converted.docx")));
  std::vector<std::string> media;
  std::copy_if(names.begin(), names.end(), std::back_inserter(media),
               [](const std::string& n) { return n.starts_with("word/media/"); });
  ASSERT_EQ(media.size(), 2u);
  EXPECT_TRUE(media[0].ends_with(".png") || media[1].ends_with(".png"));
  EXPECT_TRUE(media[0].ends_with(".jpeg") || media[1].ends_with(".jpeg") || media[0].ends_with(".jpg") ||
              media[1].ends_with(".jpg"));
  // Rendered: each picture on its own page, as wide as it was drawn.
  const std::string listing =
      test::run_program({"pdfimages", "-list", (dir.path() / "rendered" / "converted.pdf").string()}).out;
  const auto rendered = parse_picture_list(listing);
  ASSERT_EQ(rendered.size(), 2u) << listing;
  EXPECT_EQ(rendered[0].page, 1u);
  EXPECT_NEAR(static_cast<double>(rendered[0].width_px) / rendered[0].ppi, 4.0, 0.1);
  EXPECT_EQ(rendered[1].page, 2u);
  EXPECT_NEAR(static_cast<double>(rendered[1].width_px) / rendered[1].ppi, 2.0, 0.1);
}

// Blank pages (a book's separators) need nothing that this route lacks: each
// stays an empty page where it was.
TEST(OfficePdfToDocx, BlankPagesStayEmptyPages) {
  test::TempDir dir;
  const std::string pdf = dir.file("blanks.pdf");
  test::write_file(pdf, build_text_pages_pdf({"", "Chapter one begins on this page.", "",
                                              "Chapter two begins on this page."}));
  const std::string docx = dir.file("blanks.docx");
  ASSERT_TRUE(pdf_bytes_to_docx_via_office(test::read_file(pdf), docx));
  const std::string rendered = test::office_to_pdf(docx, dir.path().string());
  ASSERT_FALSE(rendered.empty());
  ASSERT_EQ(page_count(rendered), 4);
  const std::vector<std::string> expected = {"", "Chapter one begins on this page.", "",
                                             "Chapter two begins on this page."};
  for (int page = 1; page <= 4; ++page) {
    const auto words = words_in(test::pdftotext(rendered, page));
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    EXPECT_EQ(text, expected[page - 1]) << "page " << page;
  }
}

// A page's text on a page with the page's own size and orientation: Letter,
// Letter turned by its /Rotate, A5 with a crop box, and a poster larger than
// Word takes, made smaller in proportion.
TEST(OfficePdfToDocx, EachPageKeepsItsSizeAndOrientation) {
  struct Page {
    std::string boxes;
    int rotate;
    double width, height;  // expected, in points
  };
  const std::vector<Page> pages = {
      {"/MediaBox [0 0 612 792]", 0, 612, 792},
      {"/MediaBox [0 0 612 792]", 90, 792, 612},
      {"/MediaBox [0 0 600 800] /CropBox [10 20 430 615]", 0, 420, 595},
      {"/MediaBox [0 0 3168 2112]", 0, 1584, 1056},
  };
  test::RawPdf raw;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int page = 4 + 2 * static_cast<int>(i), content = page + 1;
    kids += std::to_string(page) + " 0 R ";
    raw.object(page, "<< /Type /Page /Parent 2 0 R " + pages[i].boxes + " /Rotate " + std::to_string(pages[i].rotate) +
                         " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
    raw.stream(content, "", "BT /F1 12 Tf 40 500 Td (Sheet number " + std::to_string(i + 1) +
                                " holds these words of its own.) Tj ET");
  }
  raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  raw.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  raw.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  raw.end_revision("/Root 1 0 R");

  test::TempDir dir;
  const std::string docx = dir.file("sizes.docx");
  ASSERT_TRUE(pdf_bytes_to_docx_via_office(raw.bytes(), docx));
  const std::string rendered = test::office_to_pdf(docx, dir.path().string());
  ASSERT_FALSE(rendered.empty());
  ASSERT_EQ(page_count(rendered), static_cast<int>(pages.size()));
  const std::vector<std::string> sizes = test::page_sizes(rendered);
  ASSERT_EQ(sizes.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(sizes[i].c_str(), "%lfx%lf", &width, &height), 2) << sizes[i];
    EXPECT_NEAR(width, pages[i].width, 1.0) << "page " << number;
    EXPECT_NEAR(height, pages[i].height, 1.0) << "page " << number;
    EXPECT_NE(test::pdftotext(rendered, number).find("Sheet number " + std::to_string(number) + " holds"), std::string::npos);
  }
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
