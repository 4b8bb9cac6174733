// Damaged inputs as the page's tools meet them: what an edit saves and what
// the text tool reads must hold everything the PDF library's own repairing
// rewrite of the file holds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace rz::commands
