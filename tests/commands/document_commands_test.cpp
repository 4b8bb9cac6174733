// The document tools as the page calls them, through the invoke tool, with
// their outputs read back by qpdf and poppler.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "pdf_engine/core/files.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using nlohmann::json;
using rz::test::info_value;
using rz::test::invoke;
using rz::test::RawPdf;
using rz::test::run_program;
using rz::test::TempDir;

// Turns the arguments into JSON text and runs the command through the invoke tool; the result
// carries the exit status, the answer on out and the error message on err.
rz::test::RunResult call(const std::string& name, const json& args) {
  return invoke(name, args.dump());
}

// Compares the whole error output, so nothing besides the message and its newline may be printed.
void expect_rejected(const rz::test::RunResult& r, const std::string& message) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message + "\n");
}

// The three inputs have 2, 3 and 1 pages and differ in structure: one inherits its page
// attributes, one is packed into object streams, one is plain.
TEST(MergeCommand, JoinsThreeDocumentsWithOneOutlineItemEach) {
  TempDir dir;
  RawPdf rotated;
  rotated.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Rotation and page size are set only on the parent node. The pages inherit them, so a merge
  // that moves pages under a new parent must carry the values along.
  rotated.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 270 /MediaBox [0 0 400 500] >>");
  rotated.object(3, "<< /Type /Page /Parent 2 0 R >>");
  rotated.object(4, "<< /Type /Page /Parent 2 0 R >>");
  rotated.end_revision("/Root 1 0 R");
  const auto a = dir.file("turned.pdf"), b = dir.file("packed.pdf"), c = dir.file("plain.pdf");
  rz::test::write_file(a, rotated.bytes());
  rz::test::write_file(c + ".src", rz::test::simple_pdf(3).bytes());
  // qpdf rewrites the three-page file with object streams, so the merge also has to read objects
  // stored inside compressed streams.
  ASSERT_EQ(run_program({"qpdf", "--object-streams=generate", c + ".src", b}).status, 0);
  rz::test::write_file(c, rz::test::simple_pdf(1).bytes());
  const auto out = dir.file("combined.pdf");

  const auto r = call("merge_pdfs", {{"inputPaths", {a, b, c}}, {"outputPath", out}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The answer is the total page count, 2 + 3 + 1.
  EXPECT_EQ(r.out, "6\n");
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_EQ(info_value(rz::test::pdfinfo(out), "Pages"), "6");
  // Output page 5 is page 5 - 2 = 3 of the packed document, and output page 6 is the only page of
  // the last one, which fixes the order of the inputs.
  EXPECT_NE(rz::test::pdftotext(out, 5).find("Page 3"), std::string::npos);
  EXPECT_NE(rz::test::pdftotext(out, 6).find("Page 1"), std::string::npos);
  const auto outlines = json::parse(run_program({"qpdf", "--json=2", "--json-key=outlines", out}).out);
  std::vector<std::pair<std::string, int>> items;
  for (const auto& item : outlines.at("outlines"))
    items.emplace_back(item.at("title"), item.at("destpageposfrom1"));
  // Titles are the file names without their extension. Each item points to the first page of its
  // document: 1, then 1 + 2 = 3, then 3 + 3 = 6.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"turned", 1}, {"packed", 3}, {"plain", 6}}));
  const auto rot = run_program({"pdfinfo", "-f", "1", "-l", "3", out}).out;
  EXPECT_EQ(info_value(rot, "Page    2 rot"), "270");
  // Page 3 is the first page of the second document, so the inherited 270 must not spread beyond
  // the pages it came with.
  EXPECT_EQ(info_value(rot, "Page    3 rot"), "0");
}

TEST(MergeCommand, ArgumentAndEngineFailures) {
  TempDir dir;
  const auto out = dir.file("out.pdf");
  const auto missing = call("merge_pdfs", {{"outputPath", out}});
  EXPECT_EQ(missing.status, 1);
  // For a missing argument only the key and the command name are looked for, not the full wording.
  // The empty list below passes argument reading and is refused by the engine, with a fixed
  // message.
  EXPECT_NE(missing.err.find("inputPaths"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("merge_pdfs"), std::string::npos) << missing.err;
  expect_rejected(call("merge_pdfs", {{"inputPaths", json::array()}, {"outputPath", out}}),
                  "Invalid operation: At least one PDF is required to merge");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CropCommand, CropsTheRangeOrEveryPage) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(5, 600, 800).bytes());
  // All four margins differ, so a swapped pair would show up in the resulting box.
  const json margins = {{"inputPath", in},     {"outputPath", out}, {"marginLeft", 10},
                        {"marginRight", 20.5}, {"marginTop", 30},   {"marginBottom", 40}};

  auto with_range = margins;
  with_range["pageRange"] = "2-3";
  auto r = call("crop_pages", with_range);
  EXPECT_EQ(r.out, "2\n") << r.err;
  const auto boxes = run_program({"pdfinfo", "-box", "-f", "1", "-l", "3", out}).out;
  // Page 1 lies outside the range 2-3 and keeps the full 600 by 800 page. The command's answer of
  // 2 counts only the cropped pages.
  EXPECT_EQ(info_value(boxes, "Page    1 CropBox"), "0.00     0.00   600.00   800.00");
  // The box runs from left and bottom margin to page size minus right and top margin: 600 - 20.5 =
  // 579.5 and 800 - 30 = 770.
  EXPECT_EQ(info_value(boxes, "Page    2 CropBox"), "10.00    40.00   579.50   770.00");

  // Without the key, with null, or blank: every page.
  std::vector<json> variants(3, margins);
  variants[1]["pageRange"] = nullptr;
  variants[2]["pageRange"] = "   ";
  // The first variant has no pageRange at all. The output path is reused, so a file left by an
  // earlier call must not stop the next one.
  for (const auto& args : variants) {
    r = call("crop_pages", args);
    EXPECT_EQ(r.out, "5\n") << args.dump() << r.err;
  }
}

TEST(CropCommand, RefusedMarginsWriteNothing) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(1, 612, 792).bytes());
  json args = {{"inputPath", in},  {"outputPath", out}, {"marginLeft", 0},
               {"marginRight", 0}, {"marginTop", -1},   {"marginBottom", 0}};
  expect_rejected(call("crop_pages", args), "Invalid operation: Crop margins cannot be negative");
  args["marginTop"] = 0;
  // 296 + 296 = 592 leaves a strip 20 wide on a page of 612. That is still positive, yet already
  // refused as too narrow.
  args["marginLeft"] = 296;
  args["marginRight"] = 296;
  expect_rejected(call("crop_pages", args),
                  "Invalid operation: Crop margins are too large for page dimensions");
  // Numbers in quotes are not converted. This fails while the arguments are read, so the message
  // has to name the argument.
  args["marginLeft"] = "2";
  const auto r = call("crop_pages", args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("marginLeft"), std::string::npos) << r.err;
  // Checked once at the end, which covers all three refused calls because they share the same
  // output path.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CompressCommand, AnswersBothSizesThePercentageAndThePath) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("small.pdf");
  RawPdf pdf;
  std::string content;
  // Writes 400 nearly identical lines into an unfiltered stream, which leaves the command
  // something to shrink.
  for (int i = 0; i < 400; ++i)
    content += "BT /F1 9 Tf 30 " + std::to_string(20 + i % 760) + " Td (Row) Tj ET\n";
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
             "/Contents 4 0 R >>");
  pdf.stream(4, "", content);
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.end_revision("/Root 1 0 R");
  rz::test::write_file(in, pdf.bytes());

  const auto r = call("compress_pdf", {{"inputPath", in}, {"outputPath", out}});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto original = rz::engine::file_size(in), compressed = rz::engine::file_size(out);
  // Stops here unless the file really became smaller; the saved share computed below relies on
  // original being the larger size.
  ASSERT_LT(compressed, original);
  const auto answer = json::parse(r.out);
  // The parsed object sorts its keys; the order sent is checked on the text.
  EXPECT_EQ(r.out.rfind("{\"originalSize\":", 0), 0u) << r.out;
  // Comparing the positions of the keys in the raw text pins their order, which parsing would
  // lose.
  EXPECT_LT(r.out.find("\"compressedSize\""), r.out.find("\"savedPercent\""));
  EXPECT_LT(r.out.find("\"savedPercent\""), r.out.find("\"outputPath\""));
  EXPECT_EQ(answer.at("originalSize"), original);
  EXPECT_EQ(answer.at("compressedSize"), compressed);
  // The saved share is a percentage of the original size: going from 1000 to 250 bytes would give
  // 75. The small tolerance allows for rounding in the printed number.
  EXPECT_NEAR(answer.at("savedPercent").get<double>(),
              static_cast<double>(original - compressed) / static_cast<double>(original) * 100, 1e-3);
  EXPECT_EQ(answer.at("outputPath"), out);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_NE(rz::test::pdftotext(out).find("Row"), std::string::npos);
}

TEST(SecurityCommands, EncryptThenDecryptWithThePassword) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), locked = dir.file("locked.pdf"), open = dir.file("open.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(2).bytes());
  // The two passwords differ, so the test can tell which one opens the file, and only copying is
  // allowed, so each permission can be read back separately.
  const json options = {{"userPassword", "reader"},
                        {"ownerPassword", "author"},
                        {"allowPrint", false},
                        {"allowCopy", true},
                        {"allowModify", false}};
  auto r = call("encrypt_pdf", {{"inputPath", in}, {"outputPath", locked}, {"options", options}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");

  // Without a password the file must not open at all, which shows that the user password is
  // enforced and not only the permissions.
  EXPECT_NE(rz::test::pdfinfo(locked).find("Incorrect password"), std::string::npos);
  EXPECT_EQ(info_value(rz::test::pdfinfo(locked, "reader"), "Encrypted"),
            "yes (print:no copy:yes change:no addNotes:no algorithm:AES-256)");
  const auto shown = run_program({"qpdf", "--show-encryption", "--password=author", locked}).out;
  EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;

  // A wrong password is reported by the engine and must leave no output file behind.
  expect_rejected(call("decrypt_pdf", {{"inputPath", locked}, {"outputPath", open}, {"password", "wrong"}}),
                  "PDF engine error: the supplied password is incorrect");
  EXPECT_FALSE(std::filesystem::exists(open));
  // The user password is enough to remove the encryption; the owner password is not required.
  r = call("decrypt_pdf", {{"inputPath", locked}, {"outputPath", open}, {"password", "reader"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
  EXPECT_EQ(info_value(rz::test::pdfinfo(open), "Encrypted"), "no");
  // Compares the extracted text of the unlocked file with the source, so a round trip that lost
  // content would fail.
  EXPECT_EQ(rz::test::pdftotext(open), rz::test::pdftotext(in));

  // The input is the locked file, so encryption is refused instead of being applied a second time.
  expect_rejected(call("encrypt_pdf", {{"inputPath", locked}, {"outputPath", open}, {"options", options}}),
                  "Invalid operation: Document is already encrypted. Unlock it first before re-encrypting.");
}

TEST(SecurityCommands, TwoEmptyPasswordsAreRefusedBeforeReading) {
  TempDir dir;
  const json options = {{"userPassword", ""},
                        {"ownerPassword", ""},
                        {"allowPrint", true},
                        {"allowCopy", true},
                        {"allowModify", true}};
  // The input file was never created. Getting the password message instead of a file error shows
  // that the options are checked first.
  expect_rejected(
      call("encrypt_pdf",
           {{"inputPath", dir.file("none.pdf")}, {"outputPath", dir.file("o.pdf")}, {"options", options}}),
      "Invalid operation: Please provide at least a User Password or Owner Password");
}

TEST(StampCommands, WatermarkOnTheChosenPages) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(4).bytes());
  // The range lists single pages, so the answer should be 2 and the pages between them must stay
  // unmarked.
  json options = {{"text", "INTERNAL"}, {"fontSize", 40},     {"opacity", 0.25},
                  {"angleDeg", 0},      {"color", "#3366cc"}, {"pageRange", "2,4"}};
  auto r = call("add_watermark", {{"inputPath", in}, {"outputPath", out}, {"options", options}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");
  EXPECT_TRUE(rz::test::qpdf_check(out));
  for (int page = 1; page <= 4; ++page) {
    // Checks both directions at once: the text must be present on pages 2 and 4 and absent from 1
    // and 3.
    EXPECT_EQ(rz::test::pdftotext(out, page).find("INTERNAL") != std::string::npos, page % 2 == 0) << page;
  }

  // A wrong type inside the nested object is reported under the name of the outer argument,
  // "options". A new output path is used because the first call already created out.
  options["fontSize"] = "40";
  const auto out2 = dir.file("out2.pdf");
  r = call("add_watermark", {{"inputPath", in}, {"outputPath", out2}, {"options", options}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("options"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out2));
}

TEST(StampCommands, HeaderAndFooterFillInThePageNumbers) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, rz::test::simple_pdf(3).bytes());
  // Mixes a plain text, a placeholder text, empty fields and one holding only a space, so unused
  // positions must not make the command fail.
  const json options = {{"headerLeft", "Board minutes"},
                        {"headerCenter", ""},
                        {"headerRight", "{page}/{total}"},
                        {"footerLeft", ""},
                        {"footerCenter", " "},
                        {"footerRight", ""},
                        {"includePageNumbers", true},
                        {"fontSize", 9}};
  const auto r = call("add_header_footer", {{"inputPath", in}, {"outputPath", out}, {"options", options}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
  EXPECT_TRUE(rz::test::qpdf_check(out));
  for (int page = 1; page <= 3; ++page) {
    const auto text = rz::test::pdftotext(out, page);
    const auto n = std::to_string(page);
    EXPECT_NE(text.find("Board minutes"), std::string::npos) << text;
    // The placeholders are filled in for each page: on page 2 "{page}/{total}" becomes "2/3".
    EXPECT_NE(text.find(n + "/3"), std::string::npos) << text;
    // This line comes from includePageNumbers, not from a placeholder. The full phrase is needed
    // because the test pages already contain "Page 2" as their own text.
    EXPECT_NE(text.find("Page " + n + " of 3"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rz::commands
