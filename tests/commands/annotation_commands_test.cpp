// The annotation commands as the page calls them, through rovozirov-invoke.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "payload/json/parse.h"
#include "payload/json/writer.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/image/encode.h"
#include "support/data_url.h"
#include "support/raster.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::test::Rgb8;
using rz::test::RunResult;
using rz::test::TempDir;

// The answer is a JSON string on standard output; the text is copied out because the parsed value
// ends with this function.
std::string answered_text(const RunResult& r) {
  const auto value = payload::parse_json(r.out);
  return std::string(payload::JsonView(value).as_string());
}

// Pages of 200 x 300 points with the given rotations.
Bytes pages_pdf(const std::vector<int>& rotations) {
  rz::test::RawPdf pdf;
  std::string kids;
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    // Each page takes two object numbers, its own and the next for its content: two rotations give
    // pages 10 and 12 with contents 11 and 13. Objects 1 and 2 are written after the loop because
    // the page tree needs the finished list of kids.
    const int page = 10 + 2 * static_cast<int>(i);
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Rotate " +
                         std::to_string(rotations[i]) + " /Contents " + std::to_string(page + 1) + " 0 R >>");
    // The grey square is 5 points wide, so it stays clear of the points the drawing test probes,
    // the nearest of which lies 10 points from an edge.
    pdf.stream(page + 1, "", "0.9 g 0 0 5 5 re f");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(rotations.size()) + " >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// A 6 x 6 picture of one colour, so a probe anywhere inside the drawn box finds the same green. An
// alpha of 255 lets that colour come through unmixed; a lower one makes the picture transparent.
std::string png_url(std::uint8_t alpha) {
  engine::DecodedImage image;
  image.width = 6;
  image.height = 6;
  image.layout = engine::PixelLayout::Rgba;
  for (int i = 0; i < 36; ++i) image.pixels.insert(image.pixels.end(), {0, 160, 0, alpha});
  return rz::test::data_url(engine::encode_png(image));
}

// One annotation record as JSON. The box is given in fractions of the page as it is seen, measured
// from the top left corner. The extra text is pasted in as it stands, so it must be complete
// members without a leading comma, with strings already quoted and escaped. Each record has the
// same id.
std::string mark(int page, const std::string& kind, float x, float y, float w, float h,
                 const std::string& extra = "", const std::string& color = "#ff0000") {
  std::string json = R"({"id":"a","page":)" + std::to_string(page) + R"(,"kind":")" + kind + R"(","x":)" +
                     engine::format_shortest(x) + R"(,"y":)" + engine::format_shortest(y) + R"(,"width":)" +
                     engine::format_shortest(w) + R"(,"height":)" + engine::format_shortest(h) +
                     R"(,"color":")" + color + "\"";
  if (!extra.empty()) json += "," + extra;
  return json + "}";
}

std::string list(const std::vector<std::string>& marks) {
  std::string json = "[";
  // The comma goes before each record but the first, so no marks give "[]".
  for (std::size_t i = 0; i < marks.size(); ++i) json += (i ? "," : "") + marks[i];
  return json + "]";
}

// Both pages get the same fractional boxes, and the second page is turned by 90 degrees. The same
// probes therefore have to hold on both, which fails if a box is laid out on the unrotated page.
TEST(ApplyAnnotationsMem, EveryKindIsDrawnWhereItsBoxSays) {
  std::vector<std::string> marks;
  for (int page : {1, 2}) {
    marks.push_back(mark(page, "rect", 0.05f, 0.05f, 0.4f, 0.1f));
    // Full opacity makes the probe find pure blue instead of a blend with the white page.
    marks.push_back(mark(page, "highlight", 0.55f, 0.05f, 0.4f, 0.1f, R"("opacity":1)", "#0000ff"));
    // The ink's box is empty because its points are page fractions themselves. One point is
    // written as an object and the other as a pair, so both spellings have to be read; the line
    // between them runs through the probe at 0.50, 0.30.
    marks.push_back(mark(page, "ink", 0, 0, 0, 0, R"("strokeWidth":6,"points":[{"x":0.1,"y":0.3},[0.9,0.3]])",
                         "#00ff00"));
    marks.push_back(
        mark(page, "image", 0.3f, 0.6f, 0.4f, 0.2f, R"("imageData":)" + rz::test::json_quoted(png_url(255))));
    marks.push_back(mark(page, "signature", 0.75f, 0.85f, 0.2f, 0.1f,
                         R"("imageData":)" + rz::test::json_quoted(png_url(255))));
    // These ten kinds share a box from 0.05 to 0.35 across and 0.4 to 0.5 down, where no probe
    // lies. They are checked through the call's status and the soundness of the written file, not
    // by colour.
    for (const char* kind : {"ellipse", "underline", "strikethrough", "cross", "checkmark", "checkbox",
                             "stamp", "note", "date", "textfield"}) {
      marks.push_back(mark(page, kind, 0.05f, 0.4f, 0.3f, 0.1f, R"("text":"Label")"));
    }
  }
  const auto r = rz::test::invoke_stdin("apply_annotations_mem",
                                        R"({"pdfBytes":)" + rz::test::json_bytes(pages_pdf({0, 90})) +
                                            R"(,"annotations":)" + list(marks) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir dir;
  const std::string out = dir.file("out.pdf");
  rz::test::write_file(out, rz::test::answered_bytes(r));
  std::string report;
  ASSERT_TRUE(rz::test::qpdf_check(out, &report)) << report;

  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    const auto raster = rz::test::render_page(out, page);
    ASSERT_EQ(raster.width, page == 1 ? 200 : 300);  // the 90-degree page is seen 300 x 200
    // Turns a page fraction into a pixel of this page's raster: 0.50, 0.30 is pixel 100, 90 on the
    // upright page and 150, 60 on the turned one. On a mismatch the colour found there is printed.
    const auto expect_at = [&](float fx, float fy, Rgb8 colour) {
      const int x = static_cast<int>(fx * raster.width), y = static_cast<int>(fy * raster.height);
      const Rgb8 got = raster.at(x, y);
      EXPECT_TRUE(raster.near(x, y, colour))
          << fx << "," << fy << ": " << got.r << " " << got.g << " " << got.b;
    };
    expect_at(0.05f, 0.10f, {255, 0, 0});      // the rectangle's left edge, half-way down
    expect_at(0.25f, 0.10f, {255, 255, 255});  // an outline is not filled
    expect_at(0.75f, 0.10f, {0, 0, 255});      // highlight
    expect_at(0.50f, 0.30f, {0, 255, 0});      // ink
    expect_at(0.50f, 0.70f, {0, 160, 0});      // image
    expect_at(0.85f, 0.90f, {0, 160, 0});      // signature
  }
}

TEST(ApplyAnnotationsMem, EmptyListAnswersTheBytesSent) {
  // Four bytes that are no PDF: with nothing to draw, the command has to answer them without
  // reading them as a document. The save command below differs and refuses such bytes even with an
  // empty list.
  const Bytes junk = {1, 2, 3, 250};
  const auto r = rz::test::invoke("apply_annotations_mem", R"({"pdfBytes":[1,2,3,250],"annotations":[]})");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rz::test::answered_bytes(r), junk);
}

TEST(ApplyAnnotationsMem, SignaturesAndTheirFailures) {
  const std::string pdf = rz::test::json_bytes(pages_pdf({0}));
  // Sends one signature on a one-page document; only the extra members vary, so a differing
  // outcome comes from the image data alone.
  const auto call = [&](const std::string& extra) {
    return rz::test::invoke_stdin("apply_annotations_mem",
                                  R"({"pdfBytes":)" + pdf + R"(,"annotations":)" +
                                      list({mark(1, "signature", 0.1f, 0.1f, 0.5f, 0.2f, extra)}) + "}");
  };
  // A PNG with transparency is drawn through a soft mask.
  const auto drawn = call(R"("imageData":)" + rz::test::json_quoted(png_url(128)));
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  auto document = engine::load_document(rz::test::answered_bytes(drawn));
  const auto xobjects = document.pages()[0].get("Resources").get("XObject");
  // The resource name is part of what is checked: renaming the images the drawing code adds breaks
  // this lookup. The assertion stops the test before the soft mask is sought in an absent entry.
  ASSERT_TRUE(xobjects.has("QuorvaImg1"));
  EXPECT_TRUE(xobjects.get("QuorvaImg1").get("SMask").is_stream());

  const auto missing = call("");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Invalid operation: Signature or image annotation missing imageData\n");
  // The dollar sign is outside the base64 alphabet, so decoding fails before any image is read.
  // Only the start of the message is compared, which leaves the decoder free to word the detail.
  const auto not_base64 = call(R"("imageData":"data:image/png;base64,ab$d")");
  EXPECT_EQ(not_base64.status, 1);
  EXPECT_EQ(not_base64.err.rfind("Base64 decode error: ", 0), 0u) << not_base64.err;
  // Eight well-formed base64 characters decode to six bytes, so this call gets past the decoder
  // and is refused by the image reader instead.
  const auto not_image = call(R"("imageData":"data:image/png;base64,AAAAAAAA")");
  EXPECT_EQ(not_image.status, 1);
  EXPECT_EQ(not_image.err.rfind("Image processing error: ", 0), 0u) << not_image.err;
}

TEST(SaveWorkingPdf, WritesTheFileAndAnswersTheSavedBytes) {
  TempDir dir;
  const std::string out = dir.file("doc.pdf");
  // The target already exists, so the command has to replace a file and not merely create one.
  rz::test::write_file(out, std::string("old content"));
  const auto r = rz::test::invoke_stdin(
      "save_working_pdf", R"({"pdfBytes":)" + rz::test::json_bytes(pages_pdf({0})) + R"(,"annotations":)" +
                              list({mark(1, "stamp", 0.1f, 0.1f, 0.8f, 0.2f)}) + R"(,"outputPath":)" +
                              rz::test::json_quoted(out) + "}");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rz::test::answered_bytes(r), rz::test::read_file(out));
  EXPECT_TRUE(rz::test::qpdf_check(out));
  // The stamp was sent without a text, so this word is the one the command supplies by default.
  EXPECT_NE(rz::test::pdftotext(out).find("APPROVED"), std::string::npos);
  // The target is the folder's only entry: no helper file may stay beside it after the save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // Bytes that are not a PDF leave the target as it was.
  const auto bad =
      rz::test::invoke("save_working_pdf", R"({"pdfBytes":[1,2,3],"annotations":[],"outputPath":)" +
                                               rz::test::json_quoted(out) + "}");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("PDF engine error: ", 0), 0u) << bad.err;
  // Still a sound PDF, which the three bytes sent would not be, so the earlier save survived the
  // refused one.
  EXPECT_TRUE(rz::test::qpdf_check(out));
}

TEST(ApplyAnnotations, BurnsFileToFileAndCountsTheMarksDrawn) {
  TempDir dir;
  rz::test::write_file(dir.file("in.pdf"), pages_pdf({0, 0}));
  const auto r =
      rz::test::invoke("apply_annotations",
                       R"({"inputPath":)" + rz::test::json_quoted(dir.file("in.pdf")) + R"(,"outputPath":)" +
                           rz::test::json_quoted(dir.file("out.pdf")) + R"(,"annotations":)" +
                           list({mark(1, "rect", 0, 0, 1, 1), mark(5, "rect", 0, 0, 1, 1),
                                 mark(2, "date", 0, 0, 1, 1, R"("text":"2020-02-02")")}) +
                           "}");
  ASSERT_EQ(r.status, 0) << r.err;
  // Three marks were sent, but the document has two pages, so the one for page 5 is passed over
  // without an error and left out of the count.
  EXPECT_EQ(r.out, "2\n");
  EXPECT_NE(rz::test::pdftotext(dir.file("out.pdf"), 2).find("2020-02-02"), std::string::npos);

  // A faulty record refuses the call before any file is touched.
  const auto bad = rz::test::invoke("apply_annotations",
                                    R"({"inputPath":)" + rz::test::json_quoted(dir.file("in.pdf")) +
                                        R"(,"outputPath":)" + rz::test::json_quoted(dir.file("bad.pdf")) +
                                        R"(,"annotations":[{"id":"a","page":1.5}]})");
  EXPECT_EQ(bad.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.pdf")));
}

// Points TMPDIR at a folder of the test's own, so that the programs started by a test put their
// working copies there and leftovers can be counted. TearDown removes the variable and does not
// restore an earlier value.
class WorkingCopies : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TMPDIR", temp_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("TMPDIR"); }
  std::size_t files_in_temp() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(temp_.path()), {}));
  }
  TempDir temp_;
};

TEST_F(WorkingCopies, AreMadeInTheTemporaryDirectoryAndRemovedOnRequest) {
  const Bytes pdf = pages_pdf({0});
  const auto first = rz::test::invoke_stdin(
      "prepare_working_pdf_temp", R"({"pdfBytes":)" + rz::test::json_bytes(pdf) + R"(,"annotations":)" +
                                      list({mark(1, "rect", 0, 0, 1, 1)}) + "}");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string path = answered_text(first);
  const std::filesystem::path p(path);
  // Both sides are made canonical because the same folder may be spelled differently, for example
  // through a symbolic link.
  EXPECT_EQ(std::filesystem::canonical(p.parent_path()), std::filesystem::canonical(temp_.path()));
  const std::string name = p.filename().string();
  EXPECT_EQ(name.rfind("rovozirov_working_", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
  // The prefix has 18 characters and ".pdf" has 4, together 22. For rovozirov_working_12_34.pdf,
  // 27 characters long, this leaves the 5 of "12_34", which is then split at its underscore into
  // two runs of digits.
  const std::string middle = name.substr(18, name.size() - 22);
  const auto underscore = middle.find('_');
  ASSERT_NE(underscore, std::string::npos);
  EXPECT_EQ(middle.substr(0, underscore).find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(middle.substr(underscore + 1).find_first_not_of("0123456789"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must let the owner read and write and give
  // nobody else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(rz::test::qpdf_check(path));

  // With no marks the copy holds exactly the bytes sent, even when they are no PDF.
  const auto second =
      rz::test::invoke("prepare_working_pdf_temp", R"({"pdfBytes":[7,8,9],"annotations":[]})");
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string second_path = answered_text(second);
  // The first copy still exists here, so the second call must find a name of its own and not
  // overwrite it.
  EXPECT_NE(second_path, path);
  EXPECT_EQ(rz::test::read_file(second_path), (Bytes{7, 8, 9}));

  for (const auto& copy : {path, second_path}) {
    const auto removed =
        rz::test::invoke("remove_temp_file", R"({"path":)" + rz::test::json_quoted(copy) + "}");
    EXPECT_EQ(removed.out, "null\n");
    EXPECT_FALSE(std::filesystem::exists(copy));
  }
  EXPECT_EQ(files_in_temp(), 0u);
}

TEST_F(WorkingCopies, FailuresLeaveNoFileBehind) {
  const auto burn_fails =
      rz::test::invoke("prepare_working_pdf_temp",
                       R"({"pdfBytes":[1,2],"annotations":)" + list({mark(1, "rect", 0, 0, 1, 1)}) + "}");
  EXPECT_EQ(burn_fails.status, 1);
  EXPECT_EQ(burn_fails.err.rfind("PDF engine error: ", 0), 0u) << burn_fails.err;
  EXPECT_EQ(files_in_temp(), 0u);

  // A temporary directory that does not exist is a plain system message.
  ::setenv("TMPDIR", (temp_.path() / "gone").c_str(), 1);
  // With no marks the single byte is not read as a PDF, so the failure can only come from creating
  // the copy.
  const auto no_dir = rz::test::invoke("prepare_working_pdf_temp", R"({"pdfBytes":[1],"annotations":[]})");
  EXPECT_EQ(no_dir.status, 1);
  EXPECT_EQ(no_dir.err, "No such file or directory (os error 2)\n");
}

}  // namespace
}  // namespace rz::commands
