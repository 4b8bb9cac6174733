// A write that fails half-way (a full disk, a file-size limit) is the
// command's error: every command that writes a file answers it, leaves no
// temporary file behind and the file it would have replaced as it was. The
// limit is set on rovozirov-invoke with prlimit, so the writes fail with
// EFBIG as they would with ENOSPC on a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "support/column_pdf.h"
#include "support/data_url.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using nlohmann::json;
using rz::test::TempDir;

constexpr std::uint64_t kLimit = 300;  // bytes; every output below is larger

// Every file under `folder`, by path, with its bytes (links by what they name).
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  // Paths come out sorted and bytes are held in full, so two snapshots compare with ==, and a
  // failed comparison names the path that differs.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      // Links are tested first because is_regular_file follows them, and a link to a file would
      // otherwise be recorded as that file's bytes.
      files[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[path] = rz::test::as_string(rz::test::read_file(path));
    } else {
      // Only the presence of a folder is recorded, which is enough for an empty one left behind to
      // make two snapshots differ.
      files[path] = "(folder)";
    }
  }
  return files;
}

// Runs one command under a file-size limit. TMPDIR points at `temp`, so temporary files land where
// the snapshot sees them, and the JSON arguments are handed to run_program as text with "-" in
// their place on the command line.
rz::test::RunResult invoke_limited(const std::string& temp, const std::string& name, const json& args,
                                   std::uint64_t limit) {
  // The same number serves as soft and hard limit, as in "--fsize=300:300".
  const std::string bytes = std::to_string(limit);
  return rz::test::run_program(
      {"env", "TMPDIR=" + temp, "prlimit", "--fsize=" + bytes + ":" + bytes, "--", RZ_INVOKE_PATH, name, "-"},
      args.dump());
}

// Inputs and target shared by the commands. `dir` has to stay the first member: members are
// initialised in the order they are declared, and the paths after it are built from it.
struct Files {
  TempDir dir;
  std::string temp = dir.file("tmp");
  std::string pdf = dir.file("in.pdf");
  std::string locked = dir.file("locked.pdf");
  std::string columns = dir.file("columns.pdf");
  std::string text = dir.file("notes.txt");
  std::string image = dir.file("picture.png");
  std::string out = dir.file("target.out");  // the file each command would replace
  std::string png_url;

  Files() {
    // The folder for temporary files lies inside `dir`, so one recursive snapshot covers the
    // inputs, the target and anything left in it.
    std::filesystem::create_directory(temp);
    rz::test::write_file(pdf, rz::test::simple_pdf(3).bytes());
    rz::test::write_file(columns, rz::test::two_column_pdf(2, 6));
    rz::test::write_file(text, std::string(2000, 'x'));
    // With -singlefile, pdftoppm adds just ".png" to the name it is given, so "picture" becomes
    // the picture.png that `image` names.
    const auto rendered =
        rz::test::run_program({"pdftoppm", "-png", "-r", "30", "-singlefile", pdf, dir.file("picture")});
    // EXPECT is used here because the ASSERT macros return from the function on failure, which a
    // constructor does not allow.
    EXPECT_EQ(rendered.status, 0) << rendered.err;
    png_url = rz::test::data_url(rz::test::read_file(image));
    // The locked copy is made without a limit. The decrypt_pdf case below opens it with the user
    // password "u".
    const json encrypt = {{"inputPath", pdf},
                          {"outputPath", locked},
                          {"options",
                           {{"userPassword", "u"},
                            {"ownerPassword", "o"},
                            {"allowPrint", true},
                            {"allowCopy", true},
                            {"allowModify", true}}}};
    EXPECT_EQ(rz::test::invoke_stdin("encrypt_pdf", encrypt.dump()).status, 0);
    // Known bytes in the target make a replaced, shortened or deleted file show up in the
    // comparison.
    rz::test::write_file(out, std::string("the file as it was"));
  }
};

// Runs each command twice, first under kLimit, where it must fail and change nothing, then with
// room to spare, which proves that the limit caused the failure.
TEST(WriteFailures, EveryWritingCommandAnswersTheErrorAndLeavesTheTargetAsItWas) {
  Files f;
  const std::string& pdf = f.pdf;
  const std::string& out = f.out;
  const json rect = {{"id", "a"}, {"page", 1},    {"kind", "rect"}, {"x", 0.1},
                     {"y", 0.1},  {"width", 0.3}, {"height", 0.2},  {"color", "#ff0000"}};
  const json rich_pages =
      json::array({{{"text", std::string(600, 'r')}}, {{"text", "b"}, {"imageDataUrl", f.png_url}}});
  // Command names with their arguments. split_pdf is listed twice, once with a step of 1 and once
  // with 3, and writes into the test folder instead of `out`. prepare_working_pdf_temp takes no
  // output path, so its file is found by the snapshot.
  const std::vector<std::pair<std::string, json>> commands = {
      {"rotate_pages", {{"inputPath", pdf}, {"outputPath", out}, {"pageNumbers", {1}}, {"degrees", 90}}},
      {"delete_pages", {{"inputPath", pdf}, {"outputPath", out}, {"pageNumbers", {2}}}},
      {"insert_blank_page", {{"inputPath", pdf}, {"outputPath", out}, {"afterPage", 1}}},
      {"reorder_or_extract_pages", {{"inputPath", pdf}, {"outputPath", out}, {"pageOrder", {3, 1}}}},
      {"merge_pdfs", {{"inputPaths", {pdf, pdf}}, {"outputPath", out}}},
      {"split_pdf",
       {{"inputPath", pdf}, {"outputDir", f.dir.path().string()}, {"mode", "every_n"}, {"rangeOrStep", "1"}}},
      {"split_pdf",
       {{"inputPath", pdf}, {"outputDir", f.dir.path().string()}, {"mode", "every_n"}, {"rangeOrStep", "3"}}},
      {"compress_pdf", {{"inputPath", pdf}, {"outputPath", out}}},
      {"crop_pages",
       {{"inputPath", pdf},
        {"outputPath", out},
        {"marginLeft", 10},
        {"marginRight", 10},
        {"marginTop", 10},
        {"marginBottom", 10}}},
      {"encrypt_pdf",
       {{"inputPath", pdf},
        {"outputPath", out},
        {"options",
         {{"userPassword", "u"},
          {"ownerPassword", "o"},
          {"allowPrint", true},
          {"allowCopy", true},
          {"allowModify", true}}}}},
      {"decrypt_pdf", {{"inputPath", f.locked}, {"outputPath", out}, {"password", "u"}}},
      {"add_watermark",
       {{"inputPath", pdf},
        {"outputPath", out},
        {"options",
         {{"text", "W"}, {"fontSize", 20}, {"opacity", 0.5}, {"angleDeg", 45}, {"color", "#ff0000"}}}}},
      {"add_header_footer",
       {{"inputPath", pdf},
        {"outputPath", out},
        {"options",
         {{"headerLeft", "H"},
          {"headerCenter", ""},
          {"headerRight", ""},
          {"footerLeft", ""},
          {"footerCenter", ""},
          {"footerRight", ""},
          {"includePageNumbers", true},
          {"fontSize", 9}}}}},
      {"update_pdf_metadata", {{"inputPath", pdf}, {"outputPath", out}, {"metadata", {{"title", "t"}, {"author", "a"}, {"subject", "s"}, {"keywords", "k"}}}}},
      {"apply_annotations", {{"inputPath", pdf}, {"outputPath", out}, {"annotations", {rect}}}},
      {"save_working_pdf",
       {{"pdfBytes", rz::test::read_file(pdf)}, {"annotations", {rect}}, {"outputPath", out}}},
      {"prepare_working_pdf_temp", {{"pdfBytes", rz::test::read_file(pdf)}, {"annotations", {rect}}}},
      {"create_blank_pdf", {{"outputPath", out}}},
      {"images_to_pdf", {{"imagePaths", {f.image}}, {"outputPath", out}}},
      {"combine_any_files_to_pdf", {{"inputPaths", {f.text, pdf}}, {"outputPath", out}}},
      {"save_text_file", {{"outputPath", out}, {"content", std::string(1000, 't')}}},
      {"save_base64_file", {{"outputPath", out}, {"dataUrl", f.png_url}}},
      {"export_pdf_to_text", {{"inputPath", f.columns}, {"outputPath", out}, {"asMarkdown", false}}},
      {"export_pdf_to_csv", {{"inputPath", f.columns}, {"outputPath", out}}},
      {"export_pdf_to_docx", {{"inputPath", f.columns}, {"outputPath", out}}},
      {"save_text_as_docx", {{"pages", {std::string(600, 'd')}}, {"outputPath", out}}},
      {"save_pages_as_pptx", {{"pages", {std::string(600, 'p')}}, {"outputPath", out}}},
      {"save_rich_pages_as_docx", {{"pages", rich_pages}, {"outputPath", out}}},
      {"save_rich_pages_as_pptx", {{"pages", rich_pages}, {"outputPath", out}}},
      {"save_images_as_zip",
       {{"entries", {{{"fileName", "a.png"}, {"dataUrl", f.png_url}}}}, {"outputPath", out}}},
  };
  // Taken once, after the setup. Each round is compared with it, so a round has to put the folder
  // back before the next one starts.
  const auto before = snapshot(f.dir.path());
  for (const auto& [name, args] : commands) {
    // The arguments are cut to 200 characters because PDF bytes and data URLs would flood the
    // failure message.
    SCOPED_TRACE(name + " " + args.dump().substr(0, 200));
    const auto failed = invoke_limited(f.temp, name, args, kLimit);
    // On Linux, passing the size limit also raises SIGXFSZ, which kills a process by default.
    // Status 1 with a message shows that the command lived to answer the error.
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    // 27 is EFBIG on Linux, so another failure, such as a refused argument, does not pass for the
    // limit.
    EXPECT_NE(failed.err.find("File too large (os error 27)"), std::string::npos) << failed.err;
    EXPECT_EQ(snapshot(f.dir.path()), before);

    // Without the limit the same call writes more than the limit allowed.
    const auto written = invoke_limited(f.temp, name, args, std::uint64_t{1} << 30);
    EXPECT_EQ(written.status, 0) << written.err;
    // Looks only at files that are new or changed. Otherwise the untouched 2000-byte notes.txt
    // would satisfy the check below whatever the command wrote.
    std::uint64_t largest = 0;
    for (const auto& [path, bytes] : snapshot(f.dir.path())) {
      if (!before.count(path) || before.at(path) != bytes)
        largest = std::max<std::uint64_t>(largest, bytes.size());
    }
    // Strictly greater, since a file of exactly 300 bytes still fits under the limit and would not
    // have failed.
    EXPECT_GT(largest, kLimit);
    // Back to the files as they were for the next command.
    for (const auto& [path, bytes] : snapshot(f.dir.path())) {
      // The loop walks a finished snapshot, not the live folder, so removing is fine here. A path
      // already gone with its parent folder is no error for remove_all.
      if (!before.count(path)) std::filesystem::remove_all(path);
    }
    // Of the files in the first snapshot only the target is written back. A change to another one
    // would fail the next round's comparison.
    rz::test::write_file(out, before.at(out));
  }
}

}  // namespace
}  // namespace rz::commands
