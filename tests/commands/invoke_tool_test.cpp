// rovozirov-invoke: one command through the real dispatcher from a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "payload/json/writer.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::test::invoke;
using rz::test::run_program;
using rz::test::TempDir;

// The file goes through two separate runs of the tool, so the second can only succeed on what the
// first left on disk.
TEST(InvokeTool, CreatesABlankPdfAndReadsItBack) {
  TempDir dir;
  const std::string pdf = dir.file("b.pdf");
  // The arguments are spliced together as text. json_quoted supplies the quotes and escapes around
  // the path, which is why the literal has none.
  const auto created = invoke("create_blank_pdf", R"({"outputPath":)" + rz::test::json_quoted(pdf) + "}");
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, rz::test::json_quoted(pdf) + "\n");
  EXPECT_EQ(created.err, "");
  EXPECT_TRUE(rz::test::qpdf_check(pdf));

  const auto read = invoke("read_pdf_bytes", R"({"path":)" + rz::test::json_quoted(pdf) + "}");
  EXPECT_EQ(read.status, 0) << read.err;
  std::string expected;
  // The expected output comes from the project's own JSON byte writer fed with the file read
  // directly from disk, so this compares the contents and not the choice of byte format.
  payload::append_json_bytes(expected, rz::test::read_file(pdf));
  EXPECT_EQ(read.out, expected + "\n");
}

// A successful merge and a refused one are both run, so the tool must wait for a result as well as
// for an error before it exits.
TEST(InvokeTool, WaitsForAsynchronousCommandsOnThePool) {
  TempDir dir;
  for (const char* name : {"a.pdf", "b.pdf"}) {
    // The merge needs both files, so a failed creation ends the test here.
    ASSERT_EQ(
        invoke("create_blank_pdf", R"({"outputPath":)" + rz::test::json_quoted(dir.file(name)) + "}").status,
        0);
  }
  const auto merged =
      invoke("merge_pdfs", R"({"inputPaths":[)" + rz::test::json_quoted(dir.file("a.pdf")) + "," +
                               rz::test::json_quoted(dir.file("b.pdf")) + R"(],"outputPath":)" +
                               rz::test::json_quoted(dir.file("m.pdf")) + "}");
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, "2\n");
  const auto refused = invoke(
      "merge_pdfs", R"({"inputPaths":[],"outputPath":)" + rz::test::json_quoted(dir.file("n.pdf")) + "}");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Invalid operation: At least one PDF is required to merge\n");
}

TEST(InvokeTool, RejectionsGoToStderrWithStatus1) {
  TempDir dir;
  // The save_base64_file row shows how the offset is counted: in "QUJD," the four characters
  // before the comma take offsets 0 to 3, so the comma, character code 44, is at 4. The last row
  // has cut-off JSON, and its message stops at the colon because the parser's own detail follows.
  const struct {
    std::string name, args, message;
  } cases[] = {
      {"create_blank_pdf", R"({"outputPath":5})",
       "Invalid argument `outputPath` for command `create_blank_pdf`: invalid type: integer `5`, expected a "
       "string"},
      {"create_blank_pdf", "{}",
       "Invalid argument `outputPath` for command `create_blank_pdf`: command `create_blank_pdf` is missing "
       "required "
       "key `outputPath`"},
      {"Create_Blank_Pdf", R"({"outputPath":)" + rz::test::json_quoted(dir.file("c.pdf")) + "}",
       "Command `Create_Blank_Pdf` not found"},
      {"save_base64_file",
       R"({"outputPath":)" + rz::test::json_quoted(dir.file("d.bin")) + R"(,"dataUrl":"data:,QUJD,"})",
       "Invalid symbol 44, offset 4."},
      {"open_external_url", R"({"url":"ftp://x"})", "Only http:// or https:// URLs are allowed."},
      {"read_pdf_bytes", R"({"path":)", "Invalid arguments for command `read_pdf_bytes`: "},
  };
  for (const auto& c : cases) {
    const auto r = invoke(c.name, c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "");
    // rfind with start 0 can only match at the beginning, which makes this a prefix test. Text
    // after the expected message, such as the newline, is accepted.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
  }
  // Two rows name a valid output path, c.pdf and d.bin. An empty folder proves that neither
  // rejection came after a file had been created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A call with no command at all gets status 2, which keeps wrong usage apart from a command that
  // answered with an error.
  EXPECT_EQ(run_program({RZ_INVOKE_PATH}).status, 2);
}

TEST(InvokeTool, ReadsLargeArgumentsFromStdin) {
  TempDir dir;
  const std::string target = dir.file("big.txt");
  // 3 << 20 is 3,145,728 bytes, far above the 128 KiB Linux allows for a single argument, so this
  // text could not be passed on the command line. The four-byte UTF-8 character at the end shows
  // that the tail arrives whole.
  std::string content(3 << 20, 'a');
  content += "\xF0\x9F\x93\x84 end";
  const auto r = run_program({RZ_INVOKE_PATH, "save_text_file", "-"},
                             R"({"outputPath":)" + rz::test::json_quoted(target) + R"(,"content":)" +
                                 rz::test::json_quoted(content) + "}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), content);
}

TEST(InvokeTool, HandsTheTrimmedLinkToTheDesktopHandlerAsOneArgument) {
  TempDir dir;
  const std::string log = dir.file("opened.txt");
  const std::string handler = dir.file("xdg-open");
  // The script writes to a .part file and renames it when finished. The wait below looks only for
  // the final name, so it can't read a half-written log.
  rz::test::write_file(handler,
                       std::string("#!/bin/sh\n"
                                   "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                                   "> \"$RZ_FAKE_OPEN_LOG.part\" && mv \"$RZ_FAKE_OPEN_LOG.part\" "
                                   "\"$RZ_FAKE_OPEN_LOG\"\n"));
  ::chmod(handler.c_str(), 0755);
  // The link holds a space, quotes, a pipe and command substitutions. If a shell ever expanded it,
  // the touch would create the file whose absence is checked at the end.
  const std::string url = "https://example.com/a b?q=$(touch " + dir.file("pwned") + ");`id`&x=|'\"";
  // The padding mixes ASCII blanks with the no-break space (C2 A0) and the ideographic space (E3
  // 80 80), so trimming has to know Unicode white space. The blank inside the link must survive.
  const std::string padded = "\t  \xC2\xA0" + url + " \r\n\xE3\x80\x80";
  // The temporary folder comes first in PATH so that its xdg-open wins. The system folders stay
  // because the script needs mv.
  const auto r =
      run_program({"env", "PATH=" + dir.path().string() + ":/usr/bin:/bin", "RZ_FAKE_OPEN_LOG=" + log,
                   RZ_INVOKE_PATH, "open_external_url", R"({"url":)" + rz::test::json_quoted(padded) + "}"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
  // The handler runs on its own; wait for what it recorded.
  for (int i = 0; i < 1000 && !std::filesystem::exists(log); ++i) {
    // At most 1000 waits of 10 ms, so about ten seconds before the test gives up and the
    // comparison below fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The leading 1 is the argument count: the blank inside the link didn't split it in two.
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(log)), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

// PATH names only an empty folder, so no xdg-open can be found, and the failed start must be
// reported and not passed over in silence.
TEST(InvokeTool, AMissingDesktopHandlerAnswersTheSystemMessage) {
  TempDir dir;
  const auto r = run_program({"env", "PATH=" + dir.path().string(), RZ_INVOKE_PATH, "open_external_url",
                              R"({"url":"https://example.com"})"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "No such file or directory (os error 2)\n");
}

}  // namespace
}  // namespace rz::commands
