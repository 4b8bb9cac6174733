/*
 * Checks that a PDF can be rewritten smaller without losing anything its pages use, and that the
 * reported sizes and percentage match the files on disk. A deliberately wasteful document goes
 * through the compressor, and pdftotext and qpdf then show what survived. The percentage formula
 * and a missing input are tested apart from it.
 */
#include "pdf_engine/document/compress.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::RawPdf;
using rz::test::run_program;
using rz::test::TempDir;

// Uncompressed content, an unreferenced stream, and a page that paints an
// empty form.
RawPdf bloated_pdf() {
  // The 300 lines stand at heights 40 to 339, well below the heading at 760, and their repetition
  // compresses well.
  std::string content;
  for (int i = 0; i < 300; ++i)
    content += "BT /F1 10 Tf 40 " + std::to_string(40 + i % 700) + " Td (Line) Tj ET\n";
  content += "BT /F1 20 Tf 40 760 Td (Annual report) Tj ET /Fm1 Do\n";
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
             "/Resources << /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >> /Contents 4 0 R >>");
  pdf.stream(4, "", content);
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "");
  // No object refers to this stream, so a rewrite that follows references from the trailer leaves
  // it out.
  pdf.stream(7, "", "orphanmarker " + std::string(5000, 'x'));
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

TEST(Compress, RewritesSmallerKeepingWhatIsReachable) {
  TempDir dir;
  const auto in = dir.file("in.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(in, bloated_pdf().bytes());
  const auto result = compress_document_file(in, out);

  EXPECT_EQ(result.output_path, out);
  EXPECT_EQ(result.original_size, file_size(in));
  EXPECT_EQ(result.compressed_size, file_size(out));
  EXPECT_LT(result.compressed_size, result.original_size / 4);
  EXPECT_FLOAT_EQ(result.saved_percent, saved_percent(result.original_size, result.compressed_size));

  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(out, &report)) << report;
  // The empty form is still there for the page's Do operator to find.
  const auto text = run_program({"pdftotext", out, "-"});
  EXPECT_NE(text.out.find("Annual report"), std::string::npos);
  EXPECT_EQ(text.err, "");
  // Objects went into object streams.
  EXPECT_NE(run_program({"qpdf", "--show-xref", out}).out.find("compressed; stream"), std::string::npos);
  // The unreferenced stream is gone.
  const auto plain = dir.file("plain.pdf");
  // Unpacking comes first because a search in compressed data would miss the marker even if it
  // were there. Finding the heading in the same text shows that the search works.
  run_program({"qpdf", "--stream-data=uncompress", "--object-streams=disable", out, plain});
  const auto plain_text = rz::test::as_string(rz::test::read_file(plain));
  EXPECT_NE(plain_text.find("Annual report"), std::string::npos);
  EXPECT_EQ(plain_text.find("orphanmarker"), std::string::npos);
}

// Equal or larger output gives 0 and not a negative figure. The sizes are unsigned, so 100 - 150
// would wrap round to a huge number, and an original size of 0 must not be divided by. From 3 to 1
// saves two thirds, or 66.67.
TEST(Compress, SavedPercentIsZeroUnlessTheOutputIsSmaller) {
  struct Case {
    std::uint64_t original, compressed;
    float percent;
  };
  const std::vector<Case> cases = {
      {2000, 1500, 25}, {1000000, 500000, 50}, {100, 100, 0}, {100, 150, 0}, {0, 10, 0}, {3, 1, 200.0f / 3},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(saved_percent(c.original, c.compressed), c.percent) << c.original << " " << c.compressed;
  }
}

TEST(Compress, MissingInputIsAnIoError) {
  TempDir dir;
  try {
    compress_document_file(dir.file("missing.pdf"), dir.file("out.pdf"));
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Io);
    EXPECT_NE(e.display().find("(os error 2)"), std::string::npos) << e.display();
  }
}

}  // namespace
}  // namespace rz::engine
