// Damaged inputs as the page's tools meet them: what an edit saves and what
// the text tool reads must hold everything the PDF library's own repairing
// rewrite of the file holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "support/commands.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using nlohmann::json;
using rz::test::RawPdf;
using rz::test::run_program;
using rz::test::TempDir;

std::string page_one(const std::string& contents_entry) {
  return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + contents_entry +
         " /Resources << /Font << /F1 5 0 R >> >> >>";
}

void common_objects(RawPdf& pdf) {
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, page_one("4 0 R"));
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

const std::string kText = "BT /F1 20 Tf 20 200 Td (Recovered words) Tj ET";

// A content stream whose end only a repairing reader finds: without /Length,
// or with one that ends it in the middle of its text.
RawPdf stream_needing_recovery(const std::string& dictionary) {
  RawPdf pdf;
  common_objects(pdf);
  pdf.object(4, dictionary + "\nstream\n" + kText + "\nendstream");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Two revisions, the newest one's cross-reference section damaged: readers
// rebuild it and show the newest text.
std::string damaged_newest_update() {
  RawPdf pdf;
  common_objects(pdf);
  pdf.stream(4, "", "BT /F1 20 Tf 20 200 Td (Older words) Tj ET");
  pdf.end_revision("/Root 1 0 R");
  pdf.stream(4, "", "BT /F1 20 Tf 20 200 Td (Newest words) Tj ET");
  pdf.end_revision("/Root 1 0 R");
  std::string text = pdf.text();
  const auto last = text.rfind("xref\n0 1");
  text.replace(last, 8, "xrfx 0 1");
  return text;
}

std::string text_of(const std::string& path) {
  return run_program({"pdftotext", path, "-"}).out;
}

TEST(DamagedInputs, EditsAndTextHoldWhatTheLibrarysRepairHolds) {
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"missing /Length", stream_needing_recovery("<< >>").text()},
      {"wrong /Length", stream_needing_recovery("<< /Length 7 >>").text()},
      {"damaged newest update", damaged_newest_update()},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string in = dir.file("in.pdf");
    rz::test::write_file(in, bytes);
    // The library's own reading of the file, rewritten.
    run_program({"qpdf", in, dir.file("library.pdf")});
    const std::string expected = text_of(dir.file("library.pdf"));
    ASSERT_NE(expected.find(" words"), std::string::npos) << expected;

    const auto texts = rz::test::invoke("extract_pdf_text", json{{"path", in}}.dump());
    ASSERT_EQ(texts.status, 0) << texts.err;
    const auto pages = json::parse(texts.out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].get<std::string>() + "\f", expected);

    const std::string rotated = dir.file("rotated.pdf"), merged = dir.file("merged.pdf"),
                      compressed = dir.file("compressed.pdf");
    ASSERT_EQ(rz::test::invoke("rotate_pages",
                               json{{"inputPath", in}, {"outputPath", rotated}, {"pageNumbers", {1}}, {"degrees", 90}}
                                   .dump())
                  .status,
              0);
    ASSERT_EQ(rz::test::invoke("merge_pdfs", json{{"inputPaths", {in}}, {"outputPath", merged}}.dump()).status, 0);
    ASSERT_EQ(rz::test::invoke("compress_pdf", json{{"inputPath", in}, {"outputPath", compressed}}.dump()).status, 0);
    for (const auto& out : {rotated, merged, compressed}) {
      EXPECT_TRUE(rz::test::qpdf_check(out)) << out;
      EXPECT_EQ(text_of(out), expected) << out;
    }
  }
}

// What the page count of a written file is by our own reading (0 for a
// document without pages, which pdfinfo refuses) and, when it has pages, by
// poppler's.
int written_pages(const std::string& path) {
  const auto info = rz::test::call_command("get_pdf_info", json{{"path", path}}.dump());
  if (!info.ok) return -1;
  const int ours = json::parse(info.text)["pageCount"];
  if (ours > 0) EXPECT_EQ(rz::test::info_value(rz::test::pdfinfo(path), "Pages"), std::to_string(ours)) << path;
  return ours;
}

// Files of public test suites that qpdf or poppler open, as this program
// meets them: opened, or refused with a reason; and every edit writes as many
// pages as the information reports. Skipped where the shared inputs are missing.
TEST(DamagedInputs, PublicFilesKeepEveryPageThroughEveryEdit) {
  struct Case {
    const char* file;
    int pages;
    int text_page;  // a page whose text must read `text`, 0 for none
    const char* text;
  };
  const std::vector<Case> cases = {
      {"qpdf-duplicate-page-inherited.pdf", 2, 2, "Potato"},
      {"qpdf-deep-pages.pdf", 1, 0, ""},
      {"qpdf-xref-compressed-in-compressed.pdf", 30, 27, "Potato 26"},
      {"qpdf-minimal-linearize-pass1.pdf", 1, 1, "Potato"},
      {"qpdf-pages-is-page.pdf", 1, 1, "Potato"},
      {"pdfjs-issue21436.pdf", 1, 0, ""},
      {"qpdf-nontrivial-crypt-filter.pdf", 1, 1, "Potato"},
      {"qpdf-unfilterable-with-crypt.pdf", 30, 30, "Potato 29"},
      {"qpdf-enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", 30, 30, "Potato 29"},
      {"pdfjs-encrypted-attachment.pdf", 1, 1, "Example"},
      {"qpdf-c-empty.pdf", 0, 0, ""},
      {"qpdf-empty.pdf", 0, 0, ""},
      {"qpdf-issue-119.pdf", 0, 0, ""},
      {"qpdf-issue-120.pdf", 0, 0, ""},
      {"qpdf-issue-143.pdf", 0, 0, ""},
  };
  int tried = 0;
  for (const auto& c : cases) {
    const std::string source = rz::test::shared_case(std::string("public-pdfs/") + c.file);
    if (source.empty()) continue;
    ++tried;
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string in = dir.file("in.pdf");
    const rz::Bytes bytes = rz::test::read_file(source);
    rz::test::write_file(in, bytes);
    ASSERT_EQ(written_pages(in), c.pages);
    const auto texts = rz::test::call_command("extract_pdf_text", json{{"path", in}}.dump());
    ASSERT_TRUE(texts.ok) << texts.text;
    const auto pages = json::parse(texts.text);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    if (c.text_page > 0) EXPECT_NE(pages[c.text_page - 1].get<std::string>().find(c.text), std::string::npos);

    json order = json::array();
    for (int p = c.pages; p >= 1; --p) order.push_back(p);
    const std::string out = dir.file("out.pdf");
    const json first = c.pages > 0 ? json::array({1}) : json::array();
    const json options = {{"text", "W"}, {"fontSize", 20}, {"opacity", 0.5}, {"angleDeg", 45}, {"color", "#ff0000"}};
    const json header = {{"headerLeft", "H"},   {"headerCenter", ""}, {"headerRight", ""},
                         {"footerLeft", ""},    {"footerCenter", ""}, {"footerRight", ""},
                         {"includePageNumbers", true}, {"fontSize", 10}};
    const std::vector<std::tuple<std::string, json, int>> edits = {
        {"save_working_pdf", {{"pdfBytes", bytes}, {"annotations", json::array()}, {"outputPath", out}}, 0},
        {"rotate_pages", {{"inputPath", in}, {"outputPath", out}, {"pageNumbers", first}, {"degrees", 90}}, 0},
        {"reorder_or_extract_pages", {{"inputPath", in}, {"outputPath", out}, {"pageOrder", order}}, 0},
        {"insert_blank_page", {{"inputPath", in}, {"outputPath", out}, {"afterPage", 0}}, 1},
        {"merge_pdfs", {{"inputPaths", {in}}, {"outputPath", out}}, 0},
        {"compress_pdf", {{"inputPath", in}, {"outputPath", out}}, 0},
        {"crop_pages",
         {{"inputPath", in}, {"outputPath", out}, {"marginLeft", 1}, {"marginRight", 1}, {"marginTop", 1},
          {"marginBottom", 1}},
         0},
        {"add_watermark", {{"inputPath", in}, {"outputPath", out}, {"options", options}}, 0},
        {"add_header_footer", {{"inputPath", in}, {"outputPath", out}, {"options", header}}, 0},
    };
    for (const auto& [name, args, added] : edits) {
      SCOPED_TRACE(name);
      std::filesystem::remove(out);
      const auto r = rz::test::call_command(name, args.dump());
      if (c.pages == 0 && name == "reorder_or_extract_pages") {
        EXPECT_EQ(r.text, "Invalid operation: Page list cannot be empty");
      } else if (std::string(c.file).starts_with("qpdf-issue-") && name == "merge_pdfs") {
        // These have no page tree at all.
        EXPECT_EQ(r.text, "Invalid operation: Missing Pages root in source PDFs");
      } else {
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(written_pages(out), c.pages + added);
      }
    }
  }
  if (tried == 0) GTEST_SKIP() << "the shared inputs are not here";
}

// Inputs the loader's fuzzing found (damaged trees whose pages the library
// would read as null): the edits of an open document write as many pages as
// the information reports.
TEST(DamagedInputs, FuzzFoundTreesKeepTheReportedPagesThroughInMemoryEdits) {
  int tried = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(RZ_FUZZ_CORPUS) + "/fuzz_loader")) {
    if (!entry.path().filename().string().starts_with("page-count-")) continue;
    ++tried;
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    const std::string in = dir.file("in.pdf"), out = dir.file("out.pdf");
    const rz::Bytes bytes = rz::test::read_file(entry.path().string());
    rz::test::write_file(in, bytes);
    const int pages = written_pages(in);
    ASSERT_GE(pages, 0);
    const auto saved = rz::test::call_command(
        "save_working_pdf", json{{"pdfBytes", bytes}, {"annotations", json::array()}, {"outputPath", out}}.dump());
    ASSERT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(written_pages(out), pages);
    json order = json::array();
    for (int p = pages; p >= 1; --p) order.push_back(p);
    const std::vector<std::tuple<std::string, json, int>> edits = {
        {"rotate_pages_mem", {{"pdfBytes", bytes}, {"pageNumbers", {1}}, {"degrees", 90}}, pages},
        {"reorder_pages_mem", {{"pdfBytes", bytes}, {"pageOrder", order}}, pages},
        {"insert_blank_page_mem", {{"pdfBytes", bytes}, {"afterPage", 0}}, pages + 1},
        {"delete_pages_mem", {{"pdfBytes", bytes}, {"pageNumbers", {1}}}, pages - 1},
    };
    for (const auto& [name, args, expected] : edits) {
      SCOPED_TRACE(name);
      const auto r = rz::test::call_command(name, args.dump());
      if (!r.ok) {
        // Only what has no page to work on is refused, and says so.
        EXPECT_LE(pages, 1) << r.text;
        continue;
      }
      rz::test::write_file(out, rz::test::answered_bytes({0, r.text, ""}));
      EXPECT_EQ(written_pages(out), expected);
    }
  }
  EXPECT_GT(tried, 0);
}

// Refused where no reading can show the pages: each says why.
TEST(DamagedInputs, PublicFilesThatCannotBeReadAreRefusedWithTheReason) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      // Its pages' content is encrypted, and the empty password does not open it.
      {"pdfjs-bug1782186.pdf",
       "PDF engine error: The document is protected by a password; it cannot be opened without it"},
      // Neither its catalog nor its one page object can be parsed.
      {"pdfjs-poppler-742-0-fuzzed.pdf", "PDF engine error: the document has no catalog"},
  };
  int tried = 0;
  for (const auto& [file, message] : cases) {
    const std::string in = rz::test::shared_case(std::string("public-pdfs/") + file);
    if (in.empty()) continue;
    ++tried;
    SCOPED_TRACE(file);
    TempDir dir;
    EXPECT_EQ(rz::test::call_command("extract_pdf_text", json{{"path", in}}.dump()).text, message);
    const json rotate = {{"inputPath", in}, {"outputPath", dir.file("out.pdf")}, {"pageNumbers", {1}}, {"degrees", 90}};
    EXPECT_EQ(rz::test::call_command("rotate_pages", rotate.dump()).text, message);
  }
  if (tried == 0) GTEST_SKIP() << "the shared inputs are not here";
}

// Streams whose Length needs recovering and that are no page content (a
// scanned image, embedded fonts) come through an edit as they went in.
TEST(DamagedInputs, RecoveredImagesAndFontsSurviveAnEdit) {
  int tried = 0;
  for (const char* file : {"pdfjs-multiple-filters-length-zero.pdf", "pdfjs-issue3566.pdf", "pdfjs-issue1045.pdf"}) {
    const std::string in = rz::test::shared_case(std::string("public-pdfs/") + file);
    if (in.empty()) continue;
    ++tried;
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string out = dir.file("out.pdf");
    const json rotate = {{"inputPath", in}, {"outputPath", out}, {"pageNumbers", {1}}, {"degrees", 90}};
    ASSERT_TRUE(rz::test::call_command("rotate_pages", rotate.dump()).ok);
    // The object numbers may change; what each image and font is may not.
    const auto listing = [](const std::string& program, const std::string& path) {
      std::string kept;
      std::istringstream lines(run_program({program, "-list", path}).out);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        if (w.size() > 8) kept += w[3] + " " + w[4] + " " + w[5] + " " + w[8] + "\n";
      }
      return kept;
    };
    const auto fonts = [](const std::string& path) {
      std::string kept;
      std::istringstream lines(run_program({"pdffonts", path}).out);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        if (w.size() > 6) kept += w[0] + " " + w[w.size() - 5] + "\n";  // name, embedded
      }
      return kept;
    };
    EXPECT_EQ(listing("pdfimages", out), listing("pdfimages", in));
    EXPECT_EQ(fonts(out), fonts(in));
    EXPECT_EQ(text_of(out), text_of(in));
  }
  if (tried == 0) GTEST_SKIP() << "the shared inputs are not here";
}

// An attachments-only encrypted file, rotated without the attachments'
// password: opened with it, the rotated file gives the same attachments.
TEST(DamagedInputs, EncryptedAttachmentsStayAsTheyWereThroughAnEdit) {
  const std::string in = rz::test::shared_case("public-pdfs/qpdf-enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf");
  if (in.empty()) GTEST_SKIP() << "the shared inputs are not here";
  TempDir dir;
  const std::string out = dir.file("out.pdf");
  const json rotate = {{"inputPath", in}, {"outputPath", out}, {"pageNumbers", {1}}, {"degrees", 90}};
  ASSERT_TRUE(rz::test::call_command("rotate_pages", rotate.dump()).ok);
  for (const char* name : {"attachment1.txt", "attachment2.png"}) {
    const auto show = [&](const std::string& path) {
      return run_program({"qpdf", "--password=attachment", std::string("--show-attachment=") + name, path});
    };
    const auto before = show(in), after = show(out);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_FALSE(after.out.empty());
    EXPECT_EQ(after.out, before.out) << name;
  }
  EXPECT_EQ(rz::test::info_value(rz::test::pdfinfo(out, "attachment"), "Page rot"), "90");
}

}  // namespace
}  // namespace rz::commands
