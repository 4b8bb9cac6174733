// The file and link commands, called through the program's dispatcher.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "commands/temp_files.h"
#include "payload/json/writer.h"
#include "pdf_engine/core/files.h"
#include "support/commands.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::test::call_command;
using rz::test::CommandResult;
using rz::test::TempDir;

// found and answered are checked apart from ok, so an unknown command or one that gave no answer
// cannot pass as a refusal.
void expect_rejected(const CommandResult& r, const std::string& text) {
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.answered);
  EXPECT_FALSE(r.ok) << r.text;
  EXPECT_EQ(r.text, text);
}

// text carries the JSON result on success and the message on failure, which is why it is printed
// when ok is false.
void expect_answer(const CommandResult& r, const std::string& json) {
  EXPECT_TRUE(r.answered);
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, json);
}

// Only the named files are in the folder (no temporary leftovers).
void expect_folder_holds(const TempDir& dir, std::set<std::string> names) {
  // Directory order is unspecified, so the names go into a set. Equality catches a missing file as
  // well as an unexpected one.
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    found.insert(entry.path().filename().string());
  }
  EXPECT_EQ(found, names);
}

TEST(ReadPdfBytes, AnswersAnyFileByteForByte) {
  TempDir dir;
  rz::test::write_file(dir.file("empty"), std::string());
  expect_answer(
      call_command("read_pdf_bytes", R"({"path":)" + rz::test::json_quoted(dir.file("empty")) + "}"), "[]");

  rz::Bytes data;
  // The cast keeps the value modulo 256, so i = 37 gives 259 and is stored as 3. As 7 and 256
  // share no factor, any 256 steps in a row produce each byte value once, including zero and those
  // above 127.
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7));
  rz::test::write_file(dir.file("data.bin"), data);
  expect_answer(
      call_command("read_pdf_bytes", R"({"path":)" + rz::test::json_quoted(dir.file("data.bin")) + "}"),
      rz::test::json_bytes(data));

  // This command answers the bare system message, without a prefix such as the "I/O error: " seen
  // from get_pdf_info below.
  expect_rejected(
      call_command("read_pdf_bytes", R"({"path":)" + rz::test::json_quoted(dir.file("missing.pdf")) + "}"),
      "No such file or directory (os error 2)");
  expect_rejected(
      call_command("read_pdf_bytes", R"({"path":)" + rz::test::json_quoted(dir.path().string()) + "}"),
      "Is a directory (os error 21)");
  expect_rejected(
      call_command("read_pdf_bytes", R"({"path":["x"]})"),
      "Invalid argument `path` for command `read_pdf_bytes`: invalid type: sequence, expected a string");
}

// A pipe or a device named as a document answers at once: the window would
// otherwise wait forever, or fill memory from /dev/zero.
TEST(FileInputs, PipesAndDevicesAreRefusedAtOnce) {
  TempDir dir;
  const auto fifo = dir.file("pipe");
  // Nobody opens the pipe for writing, so an ordinary blocking open for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string refused = rz::engine::kNotARegularFileMessage;
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    const std::string args = R"({"path":)" + rz::test::json_quoted(path) + "}";
    expect_rejected(call_command("read_pdf_bytes", args), refused);
    // The refusal is the same, but the PDF commands put the error category in front of it while
    // read_pdf_bytes does not.
    expect_rejected(call_command("get_pdf_info", args), "I/O error: " + refused);
    expect_rejected(call_command("split_pdf", R"({"inputPath":)" + rz::test::json_quoted(path) +
                                                  R"(,"outputDir":)" + rz::test::json_quoted(dir.path().string()) +
                                                  R"(,"mode":"every_n","rangeOrStep":"1"})"),
                    "I/O error: " + refused);
  }
}

// JSON may carry a NUL inside a path; the system would cut the path there and
// write to another file than the one named.
TEST(FileInputs, PathsWithANulCharacterAreRefused) {
  TempDir dir;
  const std::string cut = dir.file("a");
  expect_rejected(call_command("create_blank_pdf", R"({"outputPath":")" + cut + R"(\u0000b.pdf"})"),
                  rz::engine::kPathWithNulMessage);
  expect_rejected(call_command("save_text_file", R"({"outputPath":")" + cut + R"(\u0000b","content":"x"})"),
                  rz::engine::kPathWithNulMessage);
  // An empty folder proves that neither the shortened name a nor a longer name was created.
  expect_folder_holds(dir, {});
}

TEST(SaveTextFile, WritesExactlyTheTextAndReplacesWhole) {
  TempDir dir;
  const std::string target = dir.file("notes.md");
  // The sample mixes CRLF and LF, a two-byte and a three-byte UTF-8 character and double quotes,
  // so newline conversion or re-encoding would change the bytes.
  const std::string text = "# Title\r\nline two\n\xC3\xA9\xE2\x82\xAC \"quoted\"\n";
  expect_answer(call_command("save_text_file", R"({"outputPath":)" + rz::test::json_quoted(target) +
                                                   R"(,"content":)" + rz::test::json_quoted(text) + "}"),
                "null");
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), text);

  ::chmod(target.c_str(), 0640);
  // The keys come in the opposite order to the first call, so arguments are found by name. Empty
  // content is valid and leaves a file of length zero.
  expect_answer(
      call_command("save_text_file", R"({"content":"","outputPath":)" + rz::test::json_quoted(target) + "}"),
      "null");
  EXPECT_TRUE(rz::test::read_file(target).empty());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. A save that swaps in a new file
  // has to carry 0640 over, or the file would get default permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
  expect_folder_holds(dir, {"notes.md"});
}

TEST(SaveTextFile, FailuresLeaveNothingBehind) {
  TempDir dir;
  // Missing parent folders are not created; the save fails with the system's message.
  expect_rejected(call_command("save_text_file", R"({"outputPath":)" +
                                                     rz::test::json_quoted(dir.file("no/such/folder.txt")) +
                                                     R"(,"content":"x"})"),
                  "No such file or directory (os error 2)");
  // A missing argument is refused before anything is written.
  expect_rejected(
      call_command("save_text_file", R"({"outputPath":)" + rz::test::json_quoted(dir.file("a.txt")) + "}"),
      "Invalid argument `content` for command `save_text_file`: command `save_text_file` is "
      "missing required key "
      "`content`");
  expect_folder_holds(dir, {});
}

TEST(SaveBase64File, DecodesTheDataUrlThenWrites) {
  TempDir dir;
  const std::string target = dir.file("page.png");
  // Each call writes to the same target, so each later success also replaces the previous content.
  const auto save = [&](const std::string& data_url) {
    return call_command("save_base64_file", R"({"outputPath":)" + rz::test::json_quoted(target) +
                                                R"(,"dataUrl":)" + rz::test::json_quoted(data_url) + "}");
  };
  expect_answer(save("data:image/png;base64,iVBORw0KGgo="), "null");
  // The twelve Base64 characters with one padding sign decode to the eight bytes of the PNG
  // signature. None of them is zero, so comparing with a literal covers them all.
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), "\x89PNG\r\n\x1a\n");
  // Without a comma the whole string is taken as data: QUJD is ABC.
  expect_answer(save("QUJD"), "null");
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), "ABC");
  // Nothing after the comma is valid input and gives an empty file, not an error.
  expect_answer(save("data:image/png;base64,"), "null");
  EXPECT_TRUE(rz::test::read_file(target).empty());
}

TEST(SaveBase64File, ABadDataUrlAnswersTheDecoderMessageAndChangesNothing) {
  TempDir dir;
  const std::string target = dir.file("keep.bin");
  rz::test::write_file(target, std::string("original"));
  // Only the first comma splits the URL, so the second is a bad symbol, 44 at offset 2. QQ lacks
  // its padding, and a lone Q holds just 6 bits, too few for a byte. In QR== the R stands for 17,
  // binary 010001, and its last four bits must be zero because they belong to no byte.
  const struct {
    const char* data_url;
    const char* message;
  } cases[] = {
      {"data:image/png;base64,QU,JD", "Invalid symbol 44, offset 2."},
      {"data:,QQ", "Invalid padding"},
      {"data:,Q", "Invalid input length: 1"},
      {"data:,QR==", "Invalid last symbol 82, offset 1."},
      {"data:,QU JD", "Invalid symbol 32, offset 2."},
  };
  // Each bad input is tried on an existing file and on a new name, since a failure must neither
  // damage the one nor create the other.
  for (const auto& c : cases) {
    expect_rejected(
        call_command("save_base64_file", R"({"outputPath":)" + rz::test::json_quoted(target) +
                                             R"(,"dataUrl":)" + rz::test::json_quoted(c.data_url) + "}"),
        c.message);
    expect_rejected(
        call_command("save_base64_file", R"({"outputPath":)" + rz::test::json_quoted(dir.file("new.bin")) +
                                             R"(,"dataUrl":)" + rz::test::json_quoted(c.data_url) + "}"),
        c.message);
  }
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), "original");
  expect_folder_holds(dir, {"keep.bin"});
}

TEST(CreateBlankPdf, WritesOneA4PageAndAnswersThePathAsGiven) {
  TempDir dir;
  const std::string target = dir.file("new document.pdf");
  // The target exists beforehand, so the command has to replace its content completely.
  rz::test::write_file(target, std::string("old content"));
  expect_answer(call_command("create_blank_pdf", R"({"outputPath":)" + rz::test::json_quoted(target) + "}"),
                rz::test::json_quoted(target));
  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(target, &report)) << report;
  const std::string info = rz::test::pdfinfo(target);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // A4 is about 595.28 by 841.89 points; the page uses the whole numbers 595 and 842.
  EXPECT_NE(info.find("Page size:       595 x 842 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.5"), std::string::npos) << info;
  expect_folder_holds(dir, {"new document.pdf"});

  // Page tree 1, page 2, catalog 3, and nothing else: no information
  // dictionary, no identifier.
  const auto show = [&](const std::string& what) {
    std::string shown = rz::test::run_program({"qpdf", "--show-object=" + what, target}).out;
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) shown.pop_back();
    return shown;
  };
  // Size is the highest object number plus one, so 4 confirms that objects 1 to 3 are the only
  // ones. An Info or ID key would appear in this dictionary as well.
  EXPECT_EQ(show("trailer"), "<< /Root 3 0 R /Size 4 >>");
  EXPECT_EQ(show("1"), "<< /Count 1 /Kids [ 2 0 R ] /Type /Pages >>");
  EXPECT_EQ(show("2"), "<< /MediaBox [ 0 0 595 842 ] /Parent 1 0 R /Resources << >> /Type /Page >>");
  EXPECT_EQ(show("3"), "<< /Pages 1 0 R /Type /Catalog >>");
}

// The three refusals differ in kind: a folder that does not exist, a value of the wrong type and a
// key that is absent.
TEST(CreateBlankPdf, RefusesBadArgumentsAndMissingFoldersWithoutWriting) {
  TempDir dir;
  expect_rejected(call_command("create_blank_pdf",
                               R"({"outputPath":)" + rz::test::json_quoted(dir.file("no/x.pdf")) + "}"),
                  "No such file or directory (os error 2)");
  expect_rejected(call_command("create_blank_pdf", R"({"outputPath":5})"),
                  "Invalid argument `outputPath` for command `create_blank_pdf`: invalid type: integer `5`, "
                  "expected a string");
  expect_rejected(
      call_command("create_blank_pdf", "{}"),
      "Invalid argument `outputPath` for command `create_blank_pdf`: command `create_blank_pdf` is "
      "missing required key `outputPath`");
  expect_folder_holds(dir, {});
}

TEST(OpenExternalUrl, RefusesEverythingButWebLinks) {
  for (const char* url :
       {"ftp://x", "mailto:someone@example.com", "HTTP://example.com", "Https://example.com", "", "   ",
        "javascript:alert(1)", "file:///etc/passwd", "http:/x", " ftp://x "}) {
    expect_rejected(call_command("open_external_url", R"({"url":)" + rz::test::json_quoted(url) + "}"),
                    "Only http:// or https:// URLs are allowed.");
  }
}

// A working copy as the program names them, in the temporary directory.
std::string make_working_copy(const std::string& suffix) {
  // The process id keeps test runs at the same time apart, and the suffix keeps the tests within
  // one run apart. With process id 4711 and suffix remove, the name ends in 4711_remove.pdf.
  const std::string path = rz::engine::temp_directory() + "/" + std::string(kWorkingCopyPrefix) +
                           std::to_string(::getpid()) + "_" + suffix + ".pdf";
  rz::test::write_file(path, std::string("%PDF-1.5"));
  return path;
}

TEST(RemoveTempFile, DeletesWorkingCopiesOnly) {
  const std::string copy = make_working_copy("remove");
  expect_answer(call_command("remove_temp_file", R"({"path":)" + rz::test::json_quoted(copy) + "}"), "null");
  EXPECT_FALSE(std::filesystem::exists(copy));
  // Gone already, and a path that never existed: still null.
  expect_answer(call_command("remove_temp_file", R"({"path":)" + rz::test::json_quoted(copy) + "}"), "null");

  // The same name through a detour that still ends in the temporary directory.
  const std::string again = make_working_copy("detour");
  // The extra /./ changes the text of the path but not the folder it leads to, and the copy must
  // still be recognised and deleted.
  const std::string detour =
      rz::engine::temp_directory() + "/./" + std::filesystem::path(again).filename().string();
  expect_answer(call_command("remove_temp_file", R"({"path":)" + rz::test::json_quoted(detour) + "}"),
                "null");
  EXPECT_FALSE(std::filesystem::exists(again));
}

TEST(RemoveTempFile, LeavesEverythingElseAlone) {
  TempDir dir;  // not the temporary directory itself, but a folder inside it
  // The name is right but the folder is wrong: a matching prefix alone must not be enough.
  const std::string outside = dir.file(std::string(kWorkingCopyPrefix) + "1_2.pdf");
  rz::test::write_file(outside, std::string("keep"));
  const std::string user_file = dir.file("report.pdf");
  rz::test::write_file(user_file, std::string("keep"));

  const std::string tmp = rz::engine::temp_directory();
  // Here the folder is right and the name lacks the prefix, the reverse of the case above.
  const std::string other_name = tmp + "/rz-test-keep-" + std::to_string(::getpid()) + ".pdf";
  rz::test::write_file(other_name, std::string("keep"));
  const std::string link =
      tmp + "/" + std::string(kWorkingCopyPrefix) + std::to_string(::getpid()) + "_link.pdf";
  // The link has both the right name and the right folder but points to a user's file, so neither
  // the link nor its target may go.
  ASSERT_EQ(::symlink(user_file.c_str(), link.c_str()), 0);
  const std::string folder =
      tmp + "/" + std::string(kWorkingCopyPrefix) + std::to_string(::getpid()) + "_dir";
  // The folder is left empty because a plain remove deletes empty directories; only a check for
  // the file type spares it.
  std::filesystem::create_directory(folder);

  // The last path is the bare prefix, a relative name without a folder. Each case answers null, so
  // the caller cannot tell from the answer that nothing was deleted.
  for (const std::string& path :
       {outside, user_file, other_name, link, folder, std::string(kWorkingCopyPrefix)}) {
    expect_answer(call_command("remove_temp_file", R"({"path":)" + rz::test::json_quoted(path) + "}"),
                  "null");
  }
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(user_file));
  EXPECT_TRUE(std::filesystem::exists(other_name));
  // is_symlink looks at the link itself, whereas exists would follow it to report.pdf.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // These three lie outside dir, so the test removes them itself. Removing the link leaves its
  // target in place.
  std::filesystem::remove(other_name);
  std::filesystem::remove(link);
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace rz::commands
