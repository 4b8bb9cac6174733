// Hostile documents through the commands: each answers, with pages or a
// clear error, and none takes the program down.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/commands.h"
#include "support/hostile_pdfs.h"
#include "support/scoped_env.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using nlohmann::json;
using rz::test::call_command;
using rz::test::TempDir;

// Information, page text and edits of every kind on `bytes`: each answers,
// pages as expected, outputs that qpdf accepts. The big files take the first
// `edit_count` edits only.
void answers_every_command(const rz::Bytes& bytes, int pages, const std::string& first_text,
                           std::size_t edit_count) {
  // Everything this helper writes lands in one temporary folder that goes out of scope with it.
  // The ASSERT lines below return from this helper only, so a document that can't be read ends its
  // checks here without running the edits.
  TempDir dir;
  const std::string in = dir.file("in.pdf");
  rz::test::write_file(in, bytes);
  const json path = in;
  const json out = dir.file("out.pdf");

  // Page count and text are checked before the edits. Only the first entry of the extracted text
  // is searched, so `first_text` has to be on page one.
  const auto info = call_command("get_pdf_info", json{{"path", path}}.dump());
  ASSERT_TRUE(info.ok) << info.text;
  EXPECT_EQ(json::parse(info.text)["pageCount"], pages);
  const auto text = call_command("extract_pdf_text", json{{"path", path}}.dump());
  ASSERT_TRUE(text.ok) << text.text;
  EXPECT_NE(json::parse(text.text)[0].get<std::string>().find(first_text), std::string::npos);

  // All edits but split_pdf write to the same `out`, so each replaces the output of the one before
  // it. Order matters too: a small `edit_count` keeps the edits at the front of this list.
  std::vector<std::pair<std::string, json>> edits = {
      {"rotate_pages", {{"inputPath", path}, {"outputPath", out}, {"pageNumbers", json::array()}, {"degrees", 90}}},
      {"split_pdf", {{"inputPath", path}, {"outputDir", dir.path().string()}, {"mode", "every_n"}, {"rangeOrStep", "1"}}},
      {"merge_pdfs", {{"inputPaths", {path, path}}, {"outputPath", out}}},
      {"reorder_or_extract_pages", {{"inputPath", path}, {"outputPath", out}, {"pageOrder", {1, 1}}}},
      {"insert_blank_page", {{"inputPath", path}, {"outputPath", out}, {"afterPage", 1}}},
      {"compress_pdf", {{"inputPath", path}, {"outputPath", out}}},
      {"add_watermark",
       {{"inputPath", path},
        {"outputPath", out},
        {"options", {{"text", "W"}, {"fontSize", 20}, {"opacity", 0.5}, {"angleDeg", 45}, {"color", "#ff0000"}}}}},
      {"encrypt_pdf",
       {{"inputPath", path},
        {"outputPath", out},
        {"options",
         {{"userPassword", "u"}, {"ownerPassword", "o"}, {"allowPrint", true}, {"allowCopy", true},
          {"allowModify", true}}}}},
  };
  // The minimum keeps resize from growing the list: 100 leaves all eight edits, 2 leaves
  // rotate_pages and split_pdf. Without it, 100 would append entries with empty names, and the
  // loop would call them as commands.
  edits.resize(std::min(edits.size(), edit_count));
  for (const auto& [name, args] : edits) {
    const auto r = call_command(name, args.dump());
    // No answer stops the loop, since later calls would tell little. An answer that is an error is
    // recorded and the next edit still runs.
    ASSERT_TRUE(r.answered) << name;
    EXPECT_TRUE(r.ok) << name << ": " << r.text;
    // The check has to happen inside the loop, before the next edit overwrites `out`. The other
    // edits are held only to a successful answer.
    if (name == "rotate_pages" || name == "merge_pdfs" || name == "insert_blank_page") {
      std::string report;
      EXPECT_TRUE(rz::test::qpdf_check(out.get<std::string>(), &report)) << name << ": " << report;
    }
  }
}

// The page trees that crashed, refused or exploded the library.
TEST(HostileInputs, FiftyThousandLevelsDeep) {
  // The tree holds a single page under 50,000 levels. With a count of 2 only the rotation and the
  // split follow the reads.
  answers_every_command(rz::test::deep_page_tree(50'000), 1, "Deep", 2);
}

// Three kids are listed but two pages are expected: the entry for the node itself adds no page and
// must not send the walk round in a circle. The count of 100 exceeds the list, so every edit runs.
TEST(HostileInputs, KidsHoldingTheirOwnNode) {
  answers_every_command(rz::test::page_tree_with_kids("3 0 R 2 0 R 4 0 R"), 2, "Three", 100);
}

// A million references is ten times the limit of 100,000 quoted in the message. The two reads and
// the edit must give exactly the same text, so the refusal can't depend on which command opens the
// file.
TEST(HostileInputs, OnePageNamedAMillionTimesIsRefusedByEveryCommand) {
  TempDir dir;
  const std::string in = dir.file("in.pdf");
  rz::test::write_file(in, rz::test::page_named_repeatedly(1'000'000));
  const std::vector<std::pair<std::string, json>> calls = {
      {"get_pdf_info", {{"path", in}}},
      {"extract_pdf_text", {{"path", in}}},
      {"rotate_pages", {{"inputPath", in}, {"outputPath", dir.file("out.pdf")}, {"pageNumbers", {1}}, {"degrees", 90}}},
  };
  for (const auto& [name, args] : calls) {
    const auto r = call_command(name, args.dump());
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.text, "Invalid operation: The page tree names the same pages more than 100000 times") << name;
  }
}

// Each file is built with the same word, so one set of expectations serves all three. The trace
// names the damaged variant when a check fails.
TEST(HostileInputs, DamagedFilesOtherReadersOpenShowTheirPageAndText) {
  const std::vector<std::pair<std::string, rz::Bytes>> files = {
      {"lost trailer", rz::test::pdf_without_trailer("Readable")},
      {"Encrypt a number", rz::test::pdf_with_encrypt_entry("5", "Readable")},
      {"attachments encrypted", rz::test::pdf_with_encrypted_attachment_only("Readable")},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string in = dir.file("in.pdf");
    rz::test::write_file(in, bytes);
    const auto info = call_command("get_pdf_info", json{{"path", in}}.dump());
    ASSERT_TRUE(info.ok) << info.text;
    EXPECT_EQ(json::parse(info.text)["pageCount"], 1);
    // The comparison on the right is true for one row only: encrypted attachments count as
    // encryption, while an Encrypt entry that is just a number doesn't.
    EXPECT_EQ(json::parse(info.text)["isEncrypted"], name == "attachments encrypted");
    const auto text = call_command("extract_pdf_text", json{{"path", in}}.dump());
    ASSERT_TRUE(text.ok) << text.text;
    // Position 0 is stricter than merely finding the word: nothing, not even a blank, may come
    // before it in the page text.
    EXPECT_EQ(json::parse(text.text)[0].get<std::string>().find("Readable"), 0u);
  }
}

// A file the text library walks for minutes: past the deadline every road to
// its text answers an error, no helper and no working folder stays behind,
// and the next command is answered. The deadline is shortened for the test.
TEST(HostileInputs, ReadingTextPastItsDeadlineIsStopped) {
  // The variable has to be set before the first command runs. Its value also shows in the expected
  // message, as "1 second", so the two change together.
  rz::test::ScopedEnv deadline("ROVOZIROV_CHILD_TIMEOUT_S", "1");
  rz::test::WatchedTmpdir watched;
  const TempDir& dir = watched.dir();
  const std::string in = dir.file("in.pdf");
  rz::test::write_file(in, rz::test::doubling_field_tree(40));
  const std::string stopped = "Invalid operation: Reading the document's text took longer than 1 second; it was stopped";
  EXPECT_EQ(call_command("extract_pdf_text", json{{"path", in}}.dump()).text, stopped);
  const json export_args = {{"inputPath", in}, {"outputPath", dir.file("out.txt")}, {"asMarkdown", false}};
  EXPECT_EQ(call_command("export_pdf_to_text", export_args.dump()).text, stopped);
  const json docx_args = {{"inputPath", in}, {"outputPath", dir.file("out.docx")}};
  EXPECT_EQ(call_command("export_pdf_to_docx", docx_args.dump()).text, stopped);
  // Both exports were stopped before they had any text to write, so neither may leave a file at
  // its output path.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.docx")));

  const auto info = call_command("get_pdf_info", json{{"path", in}}.dump());
  ASSERT_TRUE(info.ok) << info.text;
  EXPECT_EQ(json::parse(info.text)["pageCount"], 1);
  // pgrep -f matches against the whole command line. The input path is part of the pattern, so
  // helpers working on other files don't count, and empty output means no process matched.
  EXPECT_EQ(rz::test::run_program({"pgrep", "-f", "rovozirov-page-text " + in}).out, "");
  EXPECT_TRUE(watched.tmp_empty());
}

}  // namespace
}  // namespace rz::commands
