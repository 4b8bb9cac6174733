// Document information, page text, metadata and the page edits as the page
// calls them, their outputs read back by qpdf and poppler.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/commands.h"  // CommandResult
#include "support/page_fixtures.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using nlohmann::json;
using rz::test::TempDir;
using Texts = std::vector<std::string>;

// Runs the document information and page editing commands through the command-line tool and reads
// the results back with qpdf and poppler. Commands on files go through this helper, which passes
// the arguments on the command line, and the test then opens the output path. Commands on open
// documents go through the standard-input helper instead and carry documents as arrays of byte
// values, which have to be written to a file before a reader can check them. Both kinds report
// refusals in the same words, and an overloaded check compares the full message for either result
// type.
rz::test::RunResult call(const std::string& name, const json& args) {
  return rz::test::invoke(name, args.dump());
}

// Documents sent as byte arrays go through the tool's standard input.
rz::test::CommandResult call_mem(const std::string& name, const json& args) {
  // The "-" tells the tool to read the arguments from standard input, because a document written
  // as a number array can be too long for a command line.
  const auto r = rz::test::run_program({RZ_INVOKE_PATH, name, "-"}, args.dump());
  std::string text = r.status == 0 ? r.out : r.err;
  // Removes the one newline the tool adds, so that messages compare without it and the rest still
  // parses as JSON.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Status 0 is success and status 1 a refusal worded by the command. Any other status, such as
  // that of a crash, counts as no answer and must not pass for a refusal.
  return {true, r.status == 0 || r.status == 1, r.status == 0, text};
}

// The status must be exactly 1 and the message must match in full, including the newline the tool
// prints.
void expect_rejected(const rz::test::RunResult& r, const std::string& message) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message + "\n");
}

// No newline is added here, since the standard-input helper has already taken it off.
void expect_rejected(const rz::test::CommandResult& r, const std::string& message) {
  EXPECT_TRUE(r.answered);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, message);
}

// Produces an array of numbers from 0 to 255, the form in which documents are sent.
json as_json(const rz::Bytes& bytes) {
  return json(std::vector<int>(bytes.begin(), bytes.end()));
}

// Writes an answered byte array to `path` and checks it.
std::string document_of(const json& bytes, const std::string& path) {
  // The reverse of the conversion above. The path is returned so that a call can be nested
  // directly in a reader such as page_texts. The check does not abort, as GoogleTest's fatal
  // assertions only work in functions returning void.
  const auto values = bytes.get<std::vector<int>>();
  rz::test::write_file(path, rz::Bytes(values.begin(), values.end()));
  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(path, &report)) << report;
  return path;
}

// One document is described, read as text, given new metadata and described again, so the second
// description proves what was really written to the file.
TEST(InfoCommands, InformationTextAndMetadataRoundTrip) {
  TempDir dir;
  // The accented letter and the space check that such a file name survives both the arguments and
  // the answer.
  const auto in = dir.file("Überblick 2.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(2, 400, 500).bytes());

  auto r = call("get_pdf_info", {{"path", in}});
  ASSERT_EQ(r.status, 0) << r.err;
  auto info = json::parse(r.out);
  const std::vector<std::string> keys{"path",        "fileName", "fileSize",      "pageCount", "pdfVersion",
                                      "isEncrypted", "title",    "author",        "subject",   "keywords",
                                      "creator",     "producer", "pageDimensions"};
  std::vector<std::string> order;
  for (const auto& item : info.items()) order.push_back(item.key());
  EXPECT_EQ(order.size(), keys.size());
  EXPECT_EQ(info["fileName"], "Überblick 2.pdf");
  EXPECT_EQ(info["fileSize"], std::filesystem::file_size(in));
  EXPECT_EQ(info["pageCount"], 2);
  EXPECT_EQ(info["isEncrypted"], false);
  // One pair of width and height in points for each page.
  EXPECT_EQ(info["pageDimensions"], json::parse("[[400.0,500.0],[400.0,500.0]]"));

  r = call("extract_pdf_text", {{"path", in}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto texts = json::parse(r.out);
  ASSERT_EQ(texts.size(), 2u);
  // Only the start of each page's text is compared, which leaves room for trailing whitespace.
  EXPECT_EQ(texts[0].get<std::string>().rfind("Page 1", 0), 0u);
  EXPECT_EQ(texts[1].get<std::string>().rfind("Page 2", 0), 0u);

  // The check mark is outside PDF's single-byte text encoding, so the title only survives if it is
  // written as Unicode. The empty subject is a valid value.
  const json metadata = {{"title", "Café ✓"}, {"author", "Zoë"}, {"subject", ""}, {"keywords", "x"}};
  r = call("update_pdf_metadata", {{"inputPath", in}, {"outputPath", out}, {"metadata", metadata}});
  // A command with nothing to report answers JSON null.
  EXPECT_EQ(r.out, "null\n") << r.err;
  info = json::parse(call("get_pdf_info", {{"path", out}}).out);
  EXPECT_EQ(info["title"], "Café ✓");
  EXPECT_EQ(info["author"], "Zoë");
  EXPECT_EQ(info["keywords"], "x");
  EXPECT_EQ(info["producer"], "RovoziRov");
  // A second reader must show the title too; reading it back only with the same program could hide
  // an encoding error made both ways.
  EXPECT_NE(rz::test::pdfinfo(out).find("Café ✓"), std::string::npos);

  expect_rejected(call("get_pdf_info", {{"path", dir.file("missing.pdf")}}),
                  "I/O error: No such file or directory (os error 2)");
  // All the metadata fields but the title are left out, and this is refused instead of being taken
  // as a partial update.
  r = call("update_pdf_metadata", {{"inputPath", in}, {"outputPath", out}, {"metadata", {{"title", "t"}}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("metadata"), std::string::npos) << r.err;
}

// The document is written by hand so that its title and author use the two classic PDF string
// forms.
TEST(InfoCommands, Latin1AndUtf16TitlesReadBackAsThePdfReaderShowsThem) {
  TempDir dir;
  rz::test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The page is turned by 90 degrees, but the dimensions expected below are still 842 x 595: they
  // are those of the media box before rotation.
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 90 >>");
  // The doubled backslashes leave PDF octal escapes in the file, one byte per accented letter. The
  // author is a hex string whose leading FEFF marks it as big-endian UTF-16.
  pdf.object(4, "<< /Title (Caf\\351 cr\\350me) /Author <FEFF004A00F60072006700202713> >>");
  pdf.end_revision("/Root 1 0 R /Info 4 0 R");
  const auto path = dir.file("titles.pdf");
  rz::test::write_file(path, pdf.bytes());
  const auto r = call("get_pdf_info", {{"path", path}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto info = json::parse(r.out);
  EXPECT_EQ(info["title"], "Café crème");
  EXPECT_EQ(info["author"], "Jörg ✓");
  EXPECT_EQ(info["pageDimensions"], json::parse("[[842.0,595.0]]"));
  const auto shown = rz::test::pdfinfo(path);
  EXPECT_NE(shown.find("Café crème"), std::string::npos);
}

// Edits that change the page count answer the new count, while rotation answers null. Each call
// reads an untouched input and overwrites the same output file.
TEST(PageCommands, FileEditsAnswerTheirCounts) {
  TempDir dir;
  const auto ten = dir.file("ten.pdf"), three = dir.file("three.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(ten, rz::test::simple_pdf(10).bytes());
  rz::test::write_file(three, rz::test::simple_pdf(3).bytes());

  // A page named twice is deleted once: 10 - 1 = 9.
  auto r = call("delete_pages", {{"inputPath", ten}, {"outputPath", out}, {"pageNumbers", {2, 2}}});
  EXPECT_EQ(r.out, "9\n") << r.err;
  EXPECT_TRUE(rz::test::qpdf_check(out));
  // Neither number exists in a document of ten pages, so nothing is left to delete and the call
  // fails.
  expect_rejected(call("delete_pages", {{"inputPath", ten}, {"outputPath", out}, {"pageNumbers", {0, 999}}}),
                  "Invalid operation: No valid page numbers specified to delete");

  // An empty list means all pages, and -90 is stored as its equivalent 270. The list is spelled
  // json::array() because empty braces would become null in this JSON library.
  r = call("rotate_pages",
           {{"inputPath", three}, {"outputPath", out}, {"pageNumbers", json::array()}, {"degrees", -90}});
  EXPECT_EQ(r.out, "null\n") << r.err;
  EXPECT_EQ(rz::test::rotations(out), (std::vector<int>{270, 270, 270}));
  expect_rejected(call("rotate_pages",
                       {{"inputPath", three}, {"outputPath", out}, {"pageNumbers", {1}}, {"degrees", 45}}),
                  "Invalid operation: Rotation must be a multiple of 90 degrees");

  // Each pair is the page to insert after and the zero-based position where the blank page must
  // appear. 0 puts it first, and 99, past the end of three pages, puts it last at index 3.
  for (const auto& [after, blank] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {99, 3}}) {
    r = call("insert_blank_page", {{"inputPath", three}, {"outputPath", out}, {"afterPage", after}});
    EXPECT_EQ(r.out, "4\n") << r.err;
    EXPECT_TRUE(rz::test::qpdf_check(out));
    EXPECT_EQ(rz::test::page_texts(out).at(static_cast<std::size_t>(blank)), "");
  }

  // The list is the new document: a repeated page is copied again and an unnamed one is dropped,
  // so 3, 3, 1 gives three pages without page 2.
  r = call("reorder_or_extract_pages", {{"inputPath", three}, {"outputPath", out}, {"pageOrder", {3, 3, 1}}});
  EXPECT_EQ(r.out, "3\n") << r.err;
  EXPECT_EQ(rz::test::page_texts(out), (Texts{"Page 3", "Page 3", "Page 1"}));
  // Unlike rotation, an empty list does not stand for all pages here.
  expect_rejected(call("reorder_or_extract_pages",
                       {{"inputPath", three}, {"outputPath", out}, {"pageOrder", json::array()}}),
                  "Invalid operation: Page list cannot be empty");
}

// The calls share one set of input bytes and none sees the result of another, so each expectation
// starts from the same three pages.
TEST(PageCommands, InMemoryEditsAnswerDocuments) {
  TempDir dir;
  const auto three = as_json(rz::test::simple_pdf(3).bytes());

  auto r =
      call_mem("rotate_pages_mem", {{"pdfBytes", three}, {"pageNumbers", json::array()}, {"degrees", 90}});
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(rz::test::rotations(document_of(json::parse(r.text), dir.file("r.pdf"))),
            (std::vector<int>{90, 90, 90}));

  r = call_mem("delete_pages_mem", {{"pdfBytes", three}, {"pageNumbers", {1}}});
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(rz::test::page_texts(document_of(json::parse(r.text), dir.file("d.pdf"))),
            (Texts{"Page 2", "Page 3"}));
  // Naming all the pages is refused, whatever their order.
  expect_rejected(call_mem("delete_pages_mem", {{"pdfBytes", three}, {"pageNumbers", {3, 2, 1}}}),
                  "Invalid operation: Cannot delete all pages from a PDF document");

  // Inserting after the last page is allowed and makes the blank page the fourth.
  r = call_mem("insert_blank_page_mem", {{"pdfBytes", three}, {"afterPage", 3}});
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(rz::test::page_sizes(document_of(json::parse(r.text), dir.file("b.pdf"))).size(), 4u);

  r = call_mem("reorder_pages_mem", {{"pdfBytes", three}, {"pageOrder", {2, 1}}});
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(rz::test::page_texts(document_of(json::parse(r.text), dir.file("o.pdf"))),
            (Texts{"Page 2", "Page 1"}));
  // A page that does not exist fails the whole reordering, even beside a valid one.
  expect_rejected(call_mem("reorder_pages_mem", {{"pdfBytes", three}, {"pageOrder", {1, 5}}}),
                  "Invalid operation: Page 5 out of range (1..=3)");

  const auto insert = dir.file("insert.pdf");
  rz::test::write_file(insert, rz::test::simple_pdf(2, 300, 300).bytes());
  // The open document is sent as bytes, but the one inserted is named by its path. The answer is a
  // pair: the new document and its page count, 3 + 2 = 5.
  r = call_mem("insert_pdf_pages_mem", {{"pdfBytes", three}, {"insertPdfPath", insert}, {"afterPage", 1}});
  ASSERT_TRUE(r.ok) << r.text;
  auto answer = json::parse(r.text);
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[1], 5);
  // The inserted pages are 300 x 300, so the sizes alone show that they landed together after page
  // 1.
  EXPECT_EQ(rz::test::page_sizes(document_of(answer[0], dir.file("i.pdf"))),
            (Texts{"595x842", "300x300", "300x300", "595x842", "595x842"}));

  // Three bytes that form no PDF must give an engine error. Only its prefix is compared, as the
  // rest depends on the parser.
  r = call_mem("rotate_pages_mem", {{"pdfBytes", {1, 2, 3}}, {"pageNumbers", {1}}, {"degrees", 90}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text.rfind("PDF engine error: ", 0), 0u) << r.text;
}

// The source pages are 300 x 400 and so differ in size from the target's, which tells a copied
// page from one that was there already. The copy goes to the end: 4 + 1 = 5 pages.
TEST(PageCommands, CopyAPageBetweenOpenDocuments) {
  TempDir dir;
  const auto source = as_json(rz::test::simple_pdf(3, 300, 400).bytes());
  const auto target = as_json(rz::test::simple_pdf(4).bytes());
  auto r = call_mem("copy_page_between_pdfs_mem",
                    {{"sourcePdfBytes", source}, {"pageNum", 2}, {"targetPdfBytes", target}});
  ASSERT_TRUE(r.ok) << r.text;
  const auto answer = json::parse(r.text);
  EXPECT_EQ(answer[1], 5);
  const auto path = document_of(answer[0], dir.file("c.pdf"));
  EXPECT_EQ(rz::test::page_texts(path).back(), "Page 2");
  EXPECT_EQ(rz::test::page_sizes(path).back(), "300x400");
  // Page 4 exists in the target but not in the source, so this also proves that the number is
  // checked against the source.
  for (const int page : {0, 4}) {
    expect_rejected(call_mem("copy_page_between_pdfs_mem",
                             {{"sourcePdfBytes", source}, {"pageNum", page}, {"targetPdfBytes", target}}),
                    "Invalid operation: Page " + std::to_string(page) + " out of range (1..=3)");
  }
}

// Covers both modes, which share one text argument: a step for every_n and a page list for range.
TEST(PageCommands, SplitWritesPartsOrAnExtract) {
  TempDir dir;
  const auto in = dir.file("report.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(5).bytes());
  auto r = call(
      "split_pdf",
      {{"inputPath", in}, {"outputDir", dir.path().string()}, {"mode", "every_n"}, {"rangeOrStep", "2"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto parts = json::parse(r.out).get<Texts>();
  // Five pages in steps of two leave a last part of one page, still named as a range, 5-5. Names
  // carry the part number and the pages, both counted from 1.
  EXPECT_EQ(parts, (Texts{dir.file("report_part1_p1-2.pdf"), dir.file("report_part2_p3-4.pdf"),
                          dir.file("report_part3_p5-5.pdf")}));
  for (const auto& part : parts) EXPECT_TRUE(rz::test::qpdf_check(part));
  expect_rejected(
      call(
          "split_pdf",
          {{"inputPath", in}, {"outputDir", dir.path().string()}, {"mode", "every_n"}, {"rangeOrStep", "0"}}),
      "Invalid operation: Step must be >= 1");
  // The extract keeps the order of the request, so page 1 comes after pages 4 and 5.
  r = call(
      "split_pdf",
      {{"inputPath", in}, {"outputDir", dir.path().string()}, {"mode", "range"}, {"rangeOrStep", "4-5,1"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rz::test::page_texts(dir.file("report_extracted.pdf")), (Texts{"Page 4", "Page 5", "Page 1"}));
}

// A working copy stands for its document: the parts carry the document's name,
// and only its last component, so they land in the chosen folder.
TEST(PageCommands, SplitOfAWorkingCopyNamesThePartsAfterTheDocument) {
  // The name sent along with the split, the split mode, and the file name the first result must
  // have.
  struct Case {
    std::string name, mode, expected;
  };
  // The extension is removed whatever its case, while a dot inside the name stays. Folders in the
  // name are dropped, and an empty name falls back to that of the input file.
  const Case cases[] = {
      {"Квартальный «отчёт».pdf", "every_n", "Квартальный «отчёт»_part1_p1-2.pdf"},
      {"scan.final.PDF", "range", "scan.final_extracted.pdf"},
      {"../../elsewhere.pdf", "range", "elsewhere_extracted.pdf"},
      {"", "range", "rovozirov-working-7_1_extracted.pdf"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto in = dir.file("rovozirov-working-7_1.pdf");
    rz::test::write_file(in, rz::test::simple_pdf(3).bytes());
    // The parts get a folder of their own, apart from the input, so that counting its entries
    // below counts only what the command wrote.
    const auto out = dir.file("out");
    std::filesystem::create_directory(out);
    const auto r = call("split_pdf", {{"inputPath", in},
                                      {"outputDir", out},
                                      {"mode", c.mode},
                                      {"rangeOrStep", c.mode == "every_n" ? "2" : "1-2"},
                                      {"fileName", c.name}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto parts = json::parse(r.out).get<Texts>();
    ASSERT_FALSE(parts.empty()) << c.name;
    EXPECT_EQ(parts.front(), (std::filesystem::path(out) / c.expected).string()) << c.name;
    EXPECT_TRUE(rz::test::qpdf_check(parts.front())) << c.name;
    // Every part answered must be in the chosen folder, and nothing besides them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(parts.size()));
  }
}

}  // namespace
}  // namespace rz::commands
