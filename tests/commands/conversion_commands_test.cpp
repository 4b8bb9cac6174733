// The two conversion commands as the page calls them.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "pdf_engine/compose/text_pages.h"
#include "support/commands.h"
#include "support/scoped_env.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

namespace fs = std::filesystem;
using rz::test::call_command;
using rz::test::json_quoted;
using rz::test::TempDir;

// Keeps the paths in the order given and repeats included, which the tests of page counts rely on.
std::string combine_args(const std::vector<std::string>& inputs, const std::string& output) {
  return R"({"inputPaths":)" + rz::test::json_quoted_list(inputs) + R"(,"outputPath":)" + json_quoted(output) + "}";
}

// The watched temporary folder is declared first because dir_ is a reference into it; swapping the
// two would bind the reference to a member not yet constructed.
class ConversionCommands : public ::testing::Test {
 protected:
  rz::test::WatchedTmpdir watched_;
  const TempDir& dir_ = watched_.dir();
};

TEST_F(ConversionCommands, ArgumentsAreReadBeforeAnyWork) {
  const std::string pdf = dir_.file("a.pdf");
  rz::test::write_file(pdf, engine::build_text_pages_pdf({"one"}));
  const std::string out = dir_.file("out.pdf");
  struct Case {
    std::string name, args, answer;
  };
  // The first three calls fail while arguments are decoded: a missing key, a single string in
  // place of a list, and text in place of bytes. The last one decodes properly and is refused by
  // the command itself, because its list is empty.
  const Case cases[] = {
      {"combine_any_files_to_pdf", R"({"inputPaths":)" + rz::test::json_quoted_list({pdf}) + "}",
       "Invalid argument `outputPath` for command `combine_any_files_to_pdf`: command `combine_any_files_to_pdf` is "
       "missing required key `outputPath`"},
      {"combine_any_files_to_pdf", R"({"inputPaths":)" + json_quoted(pdf) + R"(,"outputPath":)" + json_quoted(out) + "}",
       "Invalid argument `inputPaths` for command `combine_any_files_to_pdf`: invalid type: string " +
           json_quoted(pdf) + ", expected a sequence"},
      {"convert_pdf_bytes_to_docx_native", R"({"pdfBytes":"JVBERi0=","outputPath":"x.docx"})",
       "Invalid argument `pdfBytes` for command `convert_pdf_bytes_to_docx_native`: invalid type: string "
       "\"JVBERi0=\", expected a sequence"},
      {"combine_any_files_to_pdf", combine_args({}, out),
       "Invalid operation: Please select at least 1 file to convert or combine into PDF"},
  };
  for (const Case& c : cases) {
    const auto r = call_command(c.name, c.args);
    // A refusal is still an answer: the call has to come back with ok false and the message as its
    // text.
    ASSERT_TRUE(r.answered) << c.args;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, c.answer);
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir_.file("x.docx")));
  EXPECT_TRUE(watched_.tmp_empty());  // no working folder was made
}

TEST_F(ConversionCommands, TwoCombinesStartedTogetherAnswerTheirOwnCounts) {
  const std::string three = dir_.file("three.pdf");
  rz::test::write_file(three, engine::build_text_pages_pdf({"1", "2", "3"}));
  const std::string notes = dir_.file("notes.txt");
  rz::test::write_file(notes, std::string("notes"));
  const std::string other = dir_.file("other.md");
  rz::test::write_file(other, std::string("# other"));
  // The async policy puts each call on a thread of its own; the default policy could put off the
  // work until get() and run one after the other. Both calls also read the same notes file.
  auto first = std::async(std::launch::async, [&] {
    return call_command("combine_any_files_to_pdf", combine_args({three, notes}, dir_.file("first.pdf")));
  });
  auto second = std::async(std::launch::async, [&] {
    return call_command("combine_any_files_to_pdf", combine_args({notes, other, notes}, dir_.file("second.pdf")));
  });
  const auto a = first.get();
  const auto b = second.get();
  EXPECT_TRUE(a.ok) << a.text;
  // Three pages from the PDF and one from the notes make 4. The other call lists the notes twice
  // and each mention counts, which gives 3. The totals differ so that swapped answers would show.
  EXPECT_EQ(a.text, "4");
  EXPECT_TRUE(b.ok) << b.text;
  EXPECT_EQ(b.text, "3");
  EXPECT_NE(rz::test::pdfinfo(dir_.file("first.pdf")).find("Pages:           4"), std::string::npos);
  EXPECT_NE(rz::test::pdfinfo(dir_.file("second.pdf")).find("Pages:           3"), std::string::npos);
  // Checked after both calls have ended, since a running one may still hold its working folder.
  EXPECT_TRUE(watched_.tmp_empty());
}

TEST_F(ConversionCommands, PdfToDocxWithoutLibreOfficeAnswersFalse) {
  const std::string out = dir_.file("out.docx");
  rz::test::write_file(out, std::string("kept"));
  const std::string empty_bin = dir_.file("bin");
  fs::create_directories(empty_bin);
  // PATH names only an empty folder, so no LibreOffice can be found through it, even on a machine
  // that has one.
  rz::test::ScopedEnv path("PATH", empty_bin);
  const auto r = call_command("convert_pdf_bytes_to_docx_native",
                              R"({"pdfBytes":)" + rz::test::json_bytes(engine::build_text_pages_pdf({"p"})) +
                                  R"(,"outputPath":)" + json_quoted(out) + "}");
  // A missing converter is not an error: the call succeeds and answers false, and the file already
  // at the target keeps its content.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "false");
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(out)), "kept");
  EXPECT_TRUE(watched_.tmp_empty());
}

// Through the real LibreOffice, as the page sends a document.
TEST(OfficeConversionCommands, PdfToDocxReplacesTheTargetWithLibreOfficesDocument) {
  TempDir dir;
  const std::string out = dir.file("out.docx");
  rz::test::write_file(out, std::string("an older file"));
  const auto pdf = engine::build_text_pages_pdf({"First page words", "Second page words", "Third page words"});
  const auto r = rz::test::invoke_stdin("convert_pdf_bytes_to_docx_native", R"({"pdfBytes":)" +
                                                                               rz::test::json_bytes(pdf) +
                                                                               R"(,"outputPath":)" + json_quoted(out) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "true\n");
  // A .docx file is a zip archive, so unzip's test fails if the older text were still in place or
  // the new file were cut short.
  EXPECT_EQ(rz::test::run_program({"unzip", "-tq", out}).status, 0);
  const std::string document = rz::test::run_program({"unzip", "-p", out, "word/document.xml"}).out;
  for (const char* words : {"First page words", "Second page words", "Third page words"}) {
    // The search runs over raw XML, so each phrase must stand unbroken by tags; a phrase split
    // into several runs would not be found.
    EXPECT_NE(document.find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace rz::commands
