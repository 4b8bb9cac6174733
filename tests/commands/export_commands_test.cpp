// The text, Word, PowerPoint and ZIP exports as the page calls them, read back
// by second readers: unzip, xmllint, LibreOffice and pdftotext.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/column_pdf.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/office_package.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::test::call_command;
using rz::test::CommandResult;
using rz::test::expect_command_rejected;
using rz::test::expect_command_resolved;
using rz::test::json_quoted;
using rz::test::TempDir;

// Joins the argument object by hand. No quotes are written around the two values here, so
// json_quoted has to supply them along with the escaping.
std::string path_args(const std::string& input, const std::string& output) {
  return "{\"inputPath\":" + json_quoted(input) + ",\"outputPath\":" + json_quoted(output) + "}";
}

std::string pages_args(const std::vector<std::string>& pages, const std::string& output) {
  return "{\"pages\":" + test::json_quoted_list(pages) + ",\"outputPath\":" + json_quoted(output) + "}";
}

// The entries are a vector of pairs rather than a map because order and repeats matter:
// ExportFailures passes a.png twice and also relies on which of two faulty entries comes first.
std::string zip_args(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& output) {
  std::string list = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The comma goes before each element except the one at index 0, so two entries give
    // [{...},{...}] and an empty list gives a plain [].
    list += std::string(i ? "," : "") + "{\"fileName\":" + json_quoted(entries[i].first) +
            ",\"dataUrl\":" + json_quoted(entries[i].second) + "}";
  }
  return "{\"entries\":" + list + "],\"outputPath\":" + json_quoted(output) + "}";
}

// The package passes unzip -t and xmllint, every relationship leads to a
// member, and LibreOffice turns it into a PDF; returns that PDF's text.
std::string office_round_trip(const std::string& path, const TempDir& dir) {
  // The checks use EXPECT, since the ASSERT macros need a function that returns void and this one
  // returns the text.
  EXPECT_TRUE(test::unzip_test(path));
  const auto members = test::read_zip(path);
  EXPECT_EQ(test::xmllint_errors(members), "");
  EXPECT_EQ(test::missing_relationship_targets(members), "");
  // Method 8 is deflate in the ZIP format. The Office packages must be compressed, while the image
  // archives below must use method 0.
  for (const auto& m : members) EXPECT_EQ(m.method, 8) << m.name;
  // The PDF is written into the caller's folder and stays there, which lets the slide test open
  // deck.pdf again afterwards.
  const std::string pdf = test::office_to_pdf(path, dir.path().string());
  EXPECT_NE(pdf, "") << "LibreOffice could not load " << path;
  // An empty path means the conversion failed. pdftotext is then skipped and the empty text makes
  // the callers' searches fail too.
  return pdf.empty() ? "" : test::pdftotext(pdf);
}

// Whether the folder holds a temporary file of a save.
bool has_temporary_file(const TempDir& dir) {
  // The iterator does not descend into subfolders, so only files directly in the folder are seen,
  // where these tests put their outputs.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().string().ends_with(".quorva.tmp")) return true;
  }
  return false;
}

TEST(TextExportCommands, TextMarkdownAndCsvAnswerThePageCount) {
  TempDir dir;
  const std::string pdf = dir.file("columns.pdf");
  test::write_file(pdf, test::two_column_pdf(2, 6));
  const std::string out = dir.file("out.txt");
  // The arguments are spelled out because path_args has no place for asMarkdown. The answer 2 is
  // the page count of the two-page input, not a number of lines.
  expect_command_resolved(call_command("export_pdf_to_text", "{\"inputPath\":" + json_quoted(pdf) +
                                                                 ",\"outputPath\":" + json_quoted(out) +
                                                                 ",\"asMarkdown\":false}"),
                          "2");
  expect_command_resolved(
      call_command("export_pdf_to_text", "{\"inputPath\":" + json_quoted(pdf) + ",\"outputPath\":" +
                                             json_quoted(dir.file("out.md")) + ",\"asMarkdown\":true}"),
      "2");
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // test; the same heading further down would give npos and fail.
  EXPECT_EQ(test::as_string(test::read_file(dir.file("out.md"))).rfind("## Page 1\n\n", 0), 0u);
  expect_command_resolved(call_command("export_pdf_to_csv", path_args(pdf, dir.file("out.csv"))), "2");
  EXPECT_EQ(
      test::as_string(test::read_file(dir.file("out.csv"))).rfind("Page,Line,Columns...\r\n1,1,West", 0), 0u);
}

TEST(OfficeTextExport, PdfToDocxOpensInLibreOfficeWithBothColumns) {
  TempDir dir;
  const std::string pdf = dir.file("columns.pdf");
  test::write_file(pdf, test::two_column_pdf(2, 6));
  const std::string docx = dir.file("columns.docx");
  expect_command_resolved(call_command("export_pdf_to_docx", path_args(pdf, docx)), "2");
  // The whole list is compared, so an extra part, a missing part or another order fails.
  EXPECT_EQ(test::member_names(test::read_zip(docx)),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
  const std::string text = office_round_trip(docx, dir);
  // The samples are the two page headings, the first line of column 0, the last line of column 1
  // on page 1, and a line from page 2, so a lost column or page shows up.
  for (const std::string& expected :
       {std::string("Page 1"), std::string("Page 2"), test::column_line_text(1, 0, 1),
        test::column_line_text(1, 1, 6), test::column_line_text(2, 1, 3)}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  }
}

// XML 1.0 does not allow characters such as 0x0B and 0x01 even when escaped. Left in the text they
// would make the document unreadable, so they vanish without a space: "vertical", 0x0B, "tab"
// becomes "verticaltab".
TEST(OfficeTextExport, TextAsDocxDropsControlCharactersAndKeepsSpecialOnes) {
  TempDir dir;
  const std::string docx = dir.file("ocr.docx");
  expect_command_resolved(
      call_command("save_text_as_docx",
                   pages_args({"Fish & <chips> \"said\" 'he'\nvertical\x0Btab\r\nstart\x01of heading",
                               "  second page  \n\n"},
                              docx)),
      "2");
  const std::string document = test::member_data(test::read_zip(docx), "word/document.xml");
  EXPECT_NE(document.find("Fish &amp; &lt;chips&gt; &quot;said&quot; &apos;he&apos;"), std::string::npos);
  // The tag brackets directly against the words show that the two blanks on either side of the
  // input line were trimmed.
  EXPECT_NE(document.find(">second page<"), std::string::npos);
  // The first and the last hit must be the same position, so the break cannot occur a second time,
  // for example after the final page.
  EXPECT_EQ(document.find("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"),
            document.rfind("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"))
      << "one page break between two pages";
  const std::string text = office_round_trip(docx, dir);
  for (const std::string expected :
       {"Fish & <chips> \"said\" 'he'", "verticaltab", "startof heading", "second page"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  }
  // An empty list is an empty document.
  expect_command_resolved(call_command("save_text_as_docx", pages_args({}, dir.file("empty.docx"))), "0");
  // No pages answers 0, yet a file is still written and has to be a readable archive.
  EXPECT_TRUE(test::unzip_test(dir.file("empty.docx")));
}

TEST(OfficeTextExport, PagesAsPptxContinueALongPageOnASecondSlide) {
  TempDir dir;
  std::string page = "Quarterly <report> & notes\n";
  for (int i = 2; i <= 24; ++i) page += "  point " + std::to_string(i) + "\x01 \n";
  const std::string pptx = dir.file("deck.pptx");
  // The answer counts slides, not input pages: one page goes in and 2 comes back.
  expect_command_resolved(call_command("save_pages_as_pptx", pages_args({page}, pptx)), "2");
  const auto members = test::read_zip(pptx);
  const std::string second = test::member_data(members, "ppt/slides/slide2.xml");
  EXPECT_NE(second.find("<a:t>Quarterly &lt;report&gt; &amp; notes (cont. 2)</a:t>"), std::string::npos);
  // The exact element shows that the indent, the control character and the trailing blank of the
  // source line are all gone.
  EXPECT_NE(second.find("<a:t>point 24</a:t>"), std::string::npos);
  // The last line of the first slide must not be repeated on the continuation.
  EXPECT_EQ(second.find("point 23"), std::string::npos);
  const std::string presentation = test::member_data(members, "ppt/presentation.xml");
  // Slide ids start at 256, the lowest value the presentation format permits, and each one pairs
  // with its own relationship id.
  EXPECT_NE(presentation.find("<p:sldId id=\"256\" r:id=\"rId1\"/>\n    <p:sldId id=\"257\" r:id=\"rId2\"/>"),
            std::string::npos);

  const std::string text = office_round_trip(pptx, dir);
  for (const std::string expected :
       {"Quarterly <report> & notes", "point 2", "point 23", "(cont. 2)", "point 24"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  }
  // This file is a by-product of office_round_trip, so the page count can be read only after that
  // call.
  const std::string pdf = (dir.path() / "deck.pdf").string();
  EXPECT_NE(test::pdfinfo(pdf).find("Pages:           2"), std::string::npos);

  // Unlike the Word export, which answers 0 for no pages, this one makes a placeholder slide and
  // answers 1.
  expect_command_resolved(call_command("save_pages_as_pptx", pages_args({}, dir.file("empty.pptx"))), "1");
  EXPECT_NE(test::member_data(test::read_zip(dir.file("empty.pptx")), "ppt/slides/slide1.xml")
                .find("<a:t>(Empty Document)</a:t>"),
            std::string::npos);
}

TEST(ImagesZipCommand, StoresEachImageUnderItsNameDatedAndUnchanged) {
  TempDir dir;
  // The zero byte after the letters would cut the data short if it were ever handled as a C
  // string.
  const Bytes first{0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  // 70000 is above 65535, so a length squeezed into 16 bits would come out wrong.
  const Bytes second(70000, 0x5A);
  const std::string zip = dir.file("pages.zip");
  expect_command_resolved(
      call_command("save_images_as_zip",
                   zip_args({{"page-1.png", test::data_url(first)},
                             {"pages/page-2.png", test::base64_encode(second)}},  // no comma: all of it
                            zip)),
      "2");
  EXPECT_TRUE(test::unzip_test(zip));
  const auto members = test::read_zip(zip);
  // ASSERT stops the test here if the list differs, because the next lines index members 0 and 1.
  ASSERT_EQ(test::member_names(members), (std::vector<std::string>{"page-1.png", "pages/page-2.png"}));
  EXPECT_EQ(members[0].data, test::as_string(first));
  EXPECT_EQ(members[1].data, test::as_string(second));
  for (const auto& m : members) {
    // Method 0 means stored without compression.
    EXPECT_EQ(m.method, 0);
    // A DOS date packs year, month and day: 0x21 is 33, or 1 * 32 + 1, meaning month 1, day 1 and
    // year offset 0, which is 1 January 1980. The fixed stamp keeps the archive independent of the
    // clock.
    EXPECT_EQ(m.dos_date, 0x21);
    EXPECT_EQ(m.dos_time, 0);
  }
}

TEST(ImagesZipCommand, RefusesEmptyListsAndNamesThatLeaveTheFolder) {
  TempDir dir;
  const std::string zip = dir.file("pages.zip");
  const std::string png = test::data_url(Bytes{1, 2, 3});
  expect_command_rejected(call_command("save_images_as_zip", zip_args({}, zip)),
                          "Invalid operation: No images provided to zip");
  // The list covers a parent step, absolute paths, a backslash, a dot segment, an empty name and
  // drive letters. The bad name follows a good entry, so the refusal must also leave no archive
  // holding just ok.png.
  for (const std::string name : {"../x.png", "/x.png", "a\\b.png", "pages/./x.png", "", "C:evil.png", "C:/evil.png"}) {
    expect_command_rejected(call_command("save_images_as_zip", zip_args({{"ok.png", png}, {name, png}}, zip)),
                            "Invalid operation: Invalid file name in archive: '" + name + "'");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ExportFailures, LeaveAnExistingOutputUnchangedAndNoTemporaryFile) {
  TempDir dir;
  const std::string out = dir.file("existing.out");
  const std::string before = "what the user had before";
  test::write_file(out, before);
  const std::string png = test::data_url(Bytes{1, 2, 3});

  // In AB=C the equals sign is ASCII 61 at offset 2. The offset counts from the start of the
  // Base64 data, so it is 2 both with and without the data URL prefix.
  const struct {
    std::string command, args, error;
  } cases[] = {
      {"save_images_as_zip", zip_args({{"a.png", png}, {"b.png", "data:image/png;base64,AB=C"}}, out),
       "Base64 decode error: Invalid symbol 61, offset 2."},
      {"save_images_as_zip", zip_args({{"a.png", png}, {"b.png", png}, {"a.png", png}}, out),
       "ZIP/DOCX archive error: Duplicate filename: a.png"},
      // Entries are judged in order: the first fault is the one answered.
      {"save_images_as_zip", zip_args({{"a.png", "AB=C"}, {"../b.png", png}}, out),
       "Base64 decode error: Invalid symbol 61, offset 2."},
      {"save_images_as_zip", zip_args({{"a.png", png}, {"../b.png", "AB=C"}}, out),
       "Invalid operation: Invalid file name in archive: '../b.png'"},
      {"export_pdf_to_csv", path_args(dir.file("missing.pdf"), out),
       "PDF engine error: No such file or directory (os error 2)"},
      {"export_pdf_to_docx", path_args(dir.file("missing.pdf"), out),
       "PDF engine error: No such file or directory (os error 2)"},
      {"export_pdf_to_text",
       "{\"inputPath\":" + json_quoted(dir.file("missing.pdf")) + ",\"outputPath\":" + json_quoted(out) +
           ",\"asMarkdown\":true}",
       "PDF engine error: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    // All rows fail at the same source lines, so the trace names the command concerned.
    SCOPED_TRACE(c.command);
    expect_command_rejected(call_command(c.command, c.args), c.error);
    // The rows share one output file, and it is compared after each call, so the row that changed
    // it is the one reported.
    EXPECT_EQ(test::as_string(test::read_file(out)), before);
    EXPECT_FALSE(has_temporary_file(dir));
  }
}

TEST(ExportArguments, AreCheckedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string out = dir.file("out.docx");
  expect_command_rejected(
      call_command("save_text_as_docx", "{\"pages\":[\"a\",5],\"outputPath\":" + json_quoted(out) + "}"),
      "Invalid argument `pages` for command `save_text_as_docx`: invalid type: integer `5`, expected a "
      "string");
  for (const std::string command : {"save_text_as_docx", "save_pages_as_pptx"}) {
    expect_command_rejected(call_command(command, "{\"pages\":[\"a\"]}"),
                            "Invalid argument `outputPath` for command `" + command + "`: command `" +
                                command + "` is missing required key `outputPath`");
  }
  // x.pdf need not exist: the missing key is answered before the input is opened.
  expect_command_rejected(
      call_command("export_pdf_to_csv", "{\"inputPath\":\"x.pdf\"}"),
      "Invalid argument `outputPath` for command `export_pdf_to_csv`: command `export_pdf_to_csv` is "
      "missing required key `outputPath`");
  // A field missing inside an entry is reported under entries in a shorter form than a missing
  // top-level key.
  expect_command_rejected(
      call_command("save_images_as_zip", "{\"entries\":[{\"fileName\":\"a.png\"}],\"outputPath\":\"x\"}"),
      "Invalid argument `entries` for command `save_images_as_zip`: missing field `dataUrl`");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace rz::commands
