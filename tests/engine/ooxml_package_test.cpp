// The layer every Office and archive export shares: the XML text escape, the
// lines of a page text, the ZIP package and its atomic write, member names,
// and the slide plan of the plain-text presentation.

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_engine/ooxml/images_zip.h"
#include "pdf_engine/ooxml/text_lines.h"
#include "pdf_engine/ooxml/text_pptx.h"
#include "pdf_engine/ooxml/xml_text.h"
#include "pdf_engine/ooxml/zip_package.h"
#include "support/engine_errors.h"
#include "support/office_package.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::TempDir;

// Both escape functions run over the same table and must agree. Escaping is not idempotent:
// "&amp;" comes out as "&amp;amp;", so a text must be escaped exactly once. Invalid UTF-8 is
// replaced rather than dropped: in "\xC3(" the broken lead byte becomes one U+FFFD and the "(" is
// kept, while the three bytes of an encoded surrogate give three.
TEST(XmlText, EscapesEntitiesAndDropsWhatXmlForbids) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"a & b < c > d \" e ' f", "a &amp; b &lt; c &gt; d &quot; e &apos; f"},
      {"&amp;", "&amp;amp;"},
      {"tab\tLF\nCR\r", "tab\tLF\nCR\r"},
      {std::string("v\x0Bt\x01z\x1F") + '\0' + "!", "vtz!"},
      {"\x7F kept", "\x7F kept"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"[\xEF\xBF\xBE\xEF\xBF\xBF]", "[]"},                      // U+FFFE, U+FFFF
      {"ok \xEF\xBF\xBD", "ok \xEF\xBF\xBD"},                    // a real U+FFFD stays
      {"bad \xC3( \xFF", "bad \xEF\xBF\xBD( \xEF\xBF\xBD"},      // invalid bytes become U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escape_xml_text(c.in), c.out);
    EXPECT_EQ(escape_xml_entities(c.in), c.out);
  }
}

// A line feed ends a line rather than opening another: "a\n" is one line, "\n" is one empty line
// and an empty text has none. "a\n\r" shows that a carriage return is dropped only right before a
// line feed.
TEST(TextLines, CutAtLineFeedsWithCarriageReturnsBeforeThemDropped) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\n", {"a\rb"}},  // a lone carriage return stays inside its line
      {"a\n\r", {"a", "\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines;
    // Line numbers start at 1 and go up by one per callback, empty lines included: "a\n\nb"
    // reports 1, 2 and 3.
    std::size_t expected_number = 0;
    for_each_text_line(c.text, [&](std::string_view line, std::size_t number) {
      EXPECT_EQ(number, ++expected_number);
      lines.emplace_back(line);
    });
    EXPECT_EQ(lines, c.lines);
  }
  // Trimming covers more than ASCII: \xC2\xA0 is a no-break space and \xE3\x80\x80 an ideographic
  // space. Of the four lines here the second and third are empty once trimmed and disappear, which
  // leaves "a" and "b".
  const auto trimmed = collect_trimmed_lines(" a \r\n\r\n\t\xC2\xA0 \n  b\xE3\x80\x80\n");
  EXPECT_EQ(std::vector<std::string>(trimmed.begin(), trimmed.end()), (std::vector<std::string>{"a", "b"}));
}

TEST(ZipPackageWriter, KeepsOrderMethodFixedDateAndNoExtraFields) {
  TempDir dir;
  ZipPackage package;
  package.add("z-first.xml", std::string("<a/>"));
  package.add("pages/\xC3\xA9t\xC3\xA9.png", Bytes{1, 2, 3, 0, 255}, ZipMethod::Stored);
  package.add("empty.txt", std::string());
  package.add("big.xml", std::string(100000, 'x'));
  const std::string path = dir.file("out.zip");
  package.write_to(path);

  const auto members = test::read_zip(path);
  ASSERT_EQ(test::member_names(members),
            (std::vector<std::string>{"z-first.xml", "pages/\xC3\xA9t\xC3\xA9.png", "empty.txt", "big.xml"}));
  // Deflate (8) is what add uses when no method is given; the stored member (0) had to ask for it.
  // The indexes follow the order of the add calls.
  EXPECT_EQ(members[0].method, 8);
  EXPECT_EQ(members[1].method, 0);
  EXPECT_EQ(members[3].method, 8);
  // The length is passed because the data holds a zero byte, where a plain C string would end.
  EXPECT_EQ(members[1].data, std::string("\x01\x02\x03\x00\xFF", 5));
  EXPECT_EQ(members[3].data, std::string(100000, 'x'));
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    // A DOS date packs the years since 1980, the month and the day: 0x21 is year 0, month 1 (1 <<
    // 5) and day 1.
    EXPECT_EQ(m.dos_date, 0x21);  // 1980-01-01
    EXPECT_EQ(m.dos_time, 0);
    EXPECT_EQ(m.central_extra, 0);
    EXPECT_EQ(m.local_extra, 0);
  }
  EXPECT_TRUE(members[1].flags & 0x0800) << "a non-ASCII name is flagged UTF-8";
  EXPECT_TRUE(test::unzip_test(path));

  // The same input gives the same bytes.
  const std::string again = dir.file("again.zip");
  package.write_to(again);
  // Equal bytes depend on the fixed date and time, and on write_to leaving the package as it was,
  // so that it can be written twice.
  EXPECT_EQ(test::read_file(path), test::read_file(again));
}

TEST(ZipPackageWriter, RefusesDuplicatesAndLeavesTheTargetAsItWasOnFailure) {
  ZipPackage package;
  package.add("a.png", Bytes{1});
  EXPECT_EQ(test::engine_error_of([&] { package.add("a.png", Bytes{2}); }),
            "ZIP/DOCX archive error: Duplicate filename: a.png");
  // The refused add must leave the first member alone; the writes below go on with the same
  // package.
  EXPECT_EQ(package.member_count(), 1u);

  TempDir dir;
  // A target whose folder does not exist: an I/O error, nothing created.
  const std::string nowhere = dir.file("missing/out.zip");
  // rfind with start 0 is a prefix test: it gives 0 only if the message begins this way, and the
  // rest of the text is left open.
  EXPECT_EQ(test::engine_error_of([&] { package.write_to(nowhere); }).rfind("I/O error: No such file", 0),
            0u);
  // Has to run before folder.zip is created below. At this point even a leftover temporary file
  // would fail it.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A target that is a folder: the rename fails, the folder and its content stay.
  std::filesystem::create_directory(dir.file("folder.zip"));
  test::write_file(dir.file("folder.zip/keep"), std::string("x"));
  EXPECT_NE(test::engine_error_of([&] { package.write_to(dir.file("folder.zip")); }), "no error");
  EXPECT_EQ(test::as_string(test::read_file(dir.file("folder.zip/keep"))), "x");
  // Anything left beside the target after the failed rename would show up in this listing.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "folder.zip");
  }
}

// A ".." that fills a whole segment is refused, but "..page.png" passes. A letter with a colon is
// refused at the start of the name, where it reads as a drive, while "pages/C:x.png" and "1:x.png"
// pass. The name with a zero byte carries its length of 7, since it would otherwise be cut to "a".
TEST(ArchiveMemberNames, OnlyRelativePathsInsideTheFolderPass) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"page-1.png", true},    {"pages/page-2.png", true},  {"a/b/c.png", true},
      {"..page.png", true},    {"p\xC3\xA1gina.png", true}, {"", false},
      {"/x.png", false},       {"../x.png", false},         {"pages/../../x.png", false},
      {"./x.png", false},      {"pages/", false},           {"pages//x.png", false},
      {"pages\\x.png", false}, {"C:\\x.png", false},        {std::string("a\0b.png", 7), false},
      {"a\nb.png", false},     {"a\x7F.png", false},        {"a\xC2\x85.png", false},  // a C1 control
      {"a\xFF.png", false},                                                            // not UTF-8
      {"C:evil.png", false},   {"C:/evil.png", false},      {"z:x.png", false},
      {"pages/C:x.png", true}, {"1:x.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_safe_archive_member_name(c.name), c.safe);
  }
}

TEST(TextSlides, TitleIsTheFirstLineAndBodiesHoldAtMost22Lines) {
  // Gives the wanted number of filled lines, each padded with spaces and followed by a blank one,
  // so the counts below come out right only if padding and blanks are dropped.
  const auto page_of = [](int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "  line " + std::to_string(i) + " \n\n";
    return text;
  };
  // Of n filled lines the first becomes the title and n - 1 go into bodies of 22. For 46 lines
  // that is 22 + 22 + 1, hence three slides; for 23 it is exactly 22, and no continuation is
  // opened. A page without filled lines still gets a slide, titled by its page number.
  const struct {
    std::vector<std::string> pages;
    std::vector<std::pair<std::string, std::size_t>> slides;  // title, body line count
  } cases[] = {
      {{}, {{"(Empty Document)", 0}}},
      {{"a", "b", " \n\t\n"}, {{"a", 0}, {"b", 0}, {"Slide 3", 0}}},
      {{page_of(1)}, {{"line 1", 0}}},
      {{page_of(23)}, {{"line 1", 22}}},
      {{page_of(24)}, {{"line 1", 22}, {"line 1 (cont. 2)", 1}}},
      {{page_of(45)}, {{"line 1", 22}, {"line 1 (cont. 2)", 22}}},
      {{page_of(46), ""},
       {{"line 1", 22}, {"line 1 (cont. 2)", 22}, {"line 1 (cont. 3)", 1}, {"Slide 2", 0}}},
  };
  for (const auto& c : cases) {
    const auto slides = plan_text_slides(c.pages);
    // Stops here on a wrong count, because the loop below indexes both lists.
    ASSERT_EQ(slides.size(), c.slides.size());
    for (std::size_t i = 0; i < slides.size(); ++i) {
      SCOPED_TRACE(slides[i].title);
      EXPECT_EQ(slides[i].title, c.slides[i].first);
      EXPECT_EQ(slides[i].lines.size(), c.slides[i].second);
    }
  }
  const std::vector<std::string> pages{page_of(46)};  // the slides' lines point into it
  const auto long_page = plan_text_slides(pages);
  EXPECT_EQ(long_page[0].lines.front(), "line 2");
  EXPECT_EQ(long_page[1].lines.front(), "line 24");
  EXPECT_EQ(long_page[2].lines.front(), "line 46");
}

}  // namespace
}  // namespace rz::engine
