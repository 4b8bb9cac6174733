// Redaction and edits of existing text as the page asks for them, through
// rovozirov-invoke: what a redaction covers must be gone from the saved file,
// not only hidden.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "payload/json/writer.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/image/encode.h"
#include "support/data_url.h"
#include "support/hostile_pdfs.h"
#include "support/raster.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;
using rz::test::Rgb8;
using rz::test::TempDir;

// A mark whose box is given in points of a 400 x 300 page (left, bottom,
// right, top), turned into the fractions of the page the interface sends.
std::string mark(int page, const std::string& kind, float x0, float y0, float x1, float y1,
                 const std::string& extra = "", const std::string& color = "#000000") {
  // Writes a number in its shortest form, so the fractions go into the JSON without padding.
  const auto f = [](double v) { return engine::format_shortest(v); };
  // PDF measures y from the bottom and the interface from the top, so the top edge y1 becomes the
  // mark's y. A box of 85, 196, 130, 210 gives x 85/400 = 0.2125, y (300 - 210)/300 = 0.3, width
  // 45/400 = 0.1125 and height 14/300.
  std::string json = R"({"id":"a","page":)" + std::to_string(page) + R"(,"kind":")" + kind + R"(","x":)" +
                     f(x0 / 400.0) + R"(,"y":)" + f((300.0 - y1) / 300.0) + R"(,"width":)" +
                     f((x1 - x0) / 400.0) + R"(,"height":)" + f((y1 - y0) / 300.0) + R"(,"color":")" + color +
                     "\"";
  // The extra text is pasted in as ready-made JSON members, so it must not begin with a comma.
  if (!extra.empty()) json += "," + extra;
  return json + "}";
}

// Pages of 400 x 300 points: each entry of `contents` is a page's content
// stream (pages whose entry is "=" share the previous page's stream). F1 is
// Helvetica; `more` adds objects, `resources` and `page_entries` entries to
// every page.
Bytes document(const std::vector<std::string>& contents, const std::string& resources = "",
               const std::function<void(RawPdf&)>& more = {}, const std::string& page_entries = "") {
  RawPdf pdf;
  std::string kids;
  int stream = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // Page i is object 10 + 2i and its stream the number after it: 10 and 11 for the first page,
    // 12 and 13 for the second. That leaves the numbers from 4 to 9 free for objects a test adds.
    const int page = 10 + 2 * static_cast<int>(i);
    // For "=" the stream number simply keeps its last value. The first entry must therefore be
    // real content, as no stream exists before it.
    if (contents[i] != "=") {
      stream = page + 1;
      pdf.stream(stream, "", contents[i]);
    }
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 3 0 R >> " +
                   resources + " >> /Contents " + std::to_string(stream) + " 0 R " + page_entries + ">>");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Called after the standard objects and before the revision is closed, so a test can add objects
  // and also define one of the standard ones anew, such as the catalog (1) or the first page's
  // content (11).
  if (more) more(pdf);
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// The path is filled in even when the command fails, which lets a test check that no file appeared
// there.
struct Burned {
  rz::test::RunResult result;
  std::string path;
};

// apply_annotations from a file written into `dir`.
Burned apply(const TempDir& dir, const Bytes& pdf, const std::vector<std::string>& marks) {
  // The input stays in the folder under this fixed name, and several tests read it again to show
  // that the secret was there to begin with.
  rz::test::write_file(dir.file("in.pdf"), pdf);
  std::string list = "[";
  // The marks are sent in the order given, which matters when one mark covers another.
  for (std::size_t i = 0; i < marks.size(); ++i) list += (i ? "," : "") + marks[i];
  list += "]";
  Burned burned;
  burned.path = dir.file("out.pdf");
  burned.result =
      rz::test::invoke("apply_annotations", R"({"inputPath":)" + rz::test::json_quoted(dir.file("in.pdf")) +
                                                R"(,"outputPath":)" + rz::test::json_quoted(burned.path) +
                                                R"(,"annotations":)" + list + "}");
  return burned;
}

// Every stream of the file decompressed and every object written plainly.
std::string readable_file(const std::string& path) {
  // Exit status 3 means that qpdf had warnings but still wrote its output, so it is accepted
  // below. Without this expansion a word could hide inside a compressed stream and the search
  // would miss it.
  const std::string qdf = path + ".qdf";
  const auto r = rz::test::run_program({"qpdf", "--qdf", "--object-streams=disable", path, qdf});
  EXPECT_TRUE(r.status == 0 || r.status == 3) << r.err;
  return rz::test::as_string(rz::test::read_file(qdf));
}

// A plain, case-sensitive search, so a word split between two strings in the file is not found.
// Tests that depend on this also read the page with pdftotext.
bool has(const std::string& text, const std::string& word) {
  return text.find(word) != std::string::npos;
}

// Redaction works by whole words: a word that is only partly under a box goes entirely, while
// other words stay, even within the same string. The three lines cover a word in a string of its
// own, a word running into a box, and one in the middle of a longer string.
TEST(Redaction, CoveredWordsLeaveTheFileAndWordsBesideStay) {
  TempDir dir;
  // Line 1 (Helvetica 12): "Keep " 50..81.4, "Classified" 81.4..133.4, " tail" after.
  // Line 2: "Spillover" 60..106 runs into a box that starts at 100; "Beside" at 200.
  // Line 3, one string: "Smith" 84.7..115.4, its end under a box.
  const Bytes input =
      document({"BT /F1 12 Tf 50 200 Td (Keep ) Tj (Classified) Tj ( tail) Tj ET "
                "BT /F1 12 Tf 60 150 Td (Spillover) Tj 140 0 Td (Beside) Tj ET "
                "BT /F1 12 Tf 50 100 Td (Agent Smith reported) Tj ET"});
  const auto burned =
      apply(dir, input,
            {mark(1, "redact", 85, 196, 130, 210), mark(1, "redact", 100, 146, 140, 160, R"("text":"X")"),
             mark(1, "redact", 100, 97, 114, 108)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  // The answer is the number of marks applied.
  EXPECT_EQ(burned.result.out, "3\n");
  EXPECT_TRUE(rz::test::qpdf_check(burned.path));

  ASSERT_TRUE(has(readable_file(dir.file("in.pdf")), "Classified"));  // the search can find it
  const std::string text = rz::test::pdftotext(burned.path);
  const std::string file = readable_file(burned.path);
  // The fragments catch a removal that takes only the glyphs under a box. Both the extracted text
  // and the expanded file are searched, since text can remain in the file without any reader
  // showing it.
  for (const char* gone : {"Classified", "Spillover", "Spill", "Smith", "ith"}) {
    EXPECT_FALSE(has(text, gone)) << gone << "\n" << text;
    EXPECT_FALSE(has(file, gone)) << gone;
  }
  for (const char* kept : {"Keep", "tail", "Beside", "Agent", "reported"}) {
    EXPECT_TRUE(has(text, kept)) << kept << "\n" << text;
  }

  // The words beside keep their places: " tail" is still drawn right of the box.
  const auto raster = rz::test::render_page(burned.path, 1, 72);
  // Raster rows count from the top, so row 97 is y 203 on the page, inside the first box at 196 to
  // 210.
  EXPECT_TRUE(raster.near(100, 97, {0, 0, 0}));  // the fill
}

// Glyphs drawn back over the start by negative character spacing: the first
// is drawn at 100..113, the rest to its left, so the string's span from its
// start to its end (33..100) misses a box over the first glyph.
TEST(Redaction, AWordWithNegativeSpacingUnderTheBoxGoes) {
  TempDir dir;
  // The spacing of -30 is larger than any letter's advance at this size: S is about 13.3 points
  // wide, so the next glyph starts 16.7 points to its left.
  const Bytes input = document({"BT /F1 20 Tf -30 Tc 100 150 Td (SECRET) Tj ET"});
  const auto burned = apply(dir, input, {mark(1, "redact", 102, 146, 112, 166)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  // The search is for any one of the letters, not for the word, because a reader may give glyphs
  // laid out backwards in another order or apart. Finding some in the input shows that the check
  // on the result means something.
  ASSERT_NE(rz::test::pdftotext(dir.file("in.pdf")).find_first_of("SECRT"), std::string::npos);
  const std::string text = rz::test::pdftotext(burned.path);
  EXPECT_EQ(text.find_first_of("SECRT"), std::string::npos) << text;
  EXPECT_FALSE(has(readable_file(burned.path), "SECRET"));
}

TEST(Redaction, EarlierRevisionsOfTheFileDoNotSurvive) {
  // The word was in the first revision's content and still is in the second's.
  RawPdf pdf;
  // The document is built by hand here because the shared builder closes only one revision.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.object(4,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 3 0 R >> >> "
             "/Contents 5 0 R >>");
  pdf.stream(5, "", "BT /F1 12 Tf 50 200 Td (Hidden) Tj ET");
  pdf.end_revision("/Root 1 0 R");
  // Defines the content stream again in an appended revision. The first version stays in the
  // file's bytes, where anyone can recover it unless the file is written anew.
  pdf.stream(5, "", "BT /F1 12 Tf 50 200 Td (Hidden) Tj 0 -20 Td (Added) Tj ET");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto burned = apply(dir, pdf.bytes(), {mark(1, "redact", 45, 195, 120, 215)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  const std::string raw = rz::test::as_string(rz::test::read_file(burned.path));
  EXPECT_EQ(raw.find("%%EOF"), raw.rfind("%%EOF"));  // one revision: the old ones are not carried over
  // A /Prev entry would link to an earlier cross-reference table, and with it to older objects.
  EXPECT_FALSE(has(raw, "/Prev"));
  EXPECT_FALSE(has(readable_file(burned.path), "Hidden"));
  // The added line is drawn at y 180, below the box, which starts at 195.
  EXPECT_TRUE(has(rz::test::pdftotext(burned.path), "Added"));
}

TEST(Redaction, AStreamSharedWithAnotherPageIsNotChanged) {
  TempDir dir;
  // Both pages refer to object 11 as their content. Editing it in place would also remove the word
  // from page 2, so page 1 has to end up with content of its own.
  const auto burned = apply(dir, document({"BT /F1 12 Tf 50 200 Td (Shared) Tj ET", "="}),
                            {mark(1, "redact", 45, 195, 120, 215)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  EXPECT_FALSE(has(rz::test::pdftotext(burned.path, 1), "Shared"));
  EXPECT_TRUE(has(rz::test::pdftotext(burned.path, 2), "Shared"));
}

// The form is drawn at an offset of 40, 180 and its text starts at 10, 20 inside it, which puts
// the secret at 50, 200 on the page. The box only matches if that offset is applied. The second
// text starts 150 points further right and stays.
TEST(Redaction, TextOfAFormUsedOnTwoPagesGoesOnTheRedactedPageOnly) {
  TempDir dir;
  const Bytes input =
      document({"q 1 0 0 1 40 180 cm /Fm1 Do Q", "q 1 0 0 1 40 180 cm /Fm1 Do Q"},
               "/XObject << /Fm1 5 0 R >>", [](RawPdf& pdf) {
                 pdf.stream(5,
                            "/Type /XObject /Subtype /Form /BBox [0 0 300 60] "
                            "/Resources << /Font << /F1 3 0 R >> >>",
                            "BT /F1 12 Tf 10 20 Td (FormSecret) Tj 150 0 Td (FormPublic) Tj ET");
               });
  const auto burned = apply(dir, input, {mark(1, "redact", 45, 195, 120, 215)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  EXPECT_TRUE(rz::test::qpdf_check(burned.path));
  const std::string first = rz::test::pdftotext(burned.path, 1);
  EXPECT_FALSE(has(first, "FormSecret")) << first;
  EXPECT_TRUE(has(first, "FormPublic")) << first;
  // The second page draws the same form object, so it must still find the original, not the
  // redacted version.
  EXPECT_TRUE(has(rz::test::pdftotext(burned.path, 2), "FormSecret"));
}

// A 40 x 20 image, green, drawn over 200 x 100 points at (50, 50), with the
// given filter and data.
Bytes image_page(const std::string& image_entries, const std::string& data) {
  // The matrix stretches the image over x 50 to 250 and y 50 to 150, so each sample covers 5 x 5
  // points. The lambda may borrow the arguments because it is called before the builder returns.
  return document({"q 200 0 0 100 50 50 cm /Im1 Do Q"}, "/XObject << /Im1 5 0 R >>", [&](RawPdf& pdf) {
    pdf.stream(5, "/Type /XObject /Subtype /Image /Width 40 /Height 20 " + image_entries, data);
  });
}

std::string green_pixels(int channels) {
  std::string data;
  for (int i = 0; i < 40 * 20; ++i) {
    // The length is given because the sample begins with a zero byte, at which a plain C string
    // would end.
    if (channels == 3)
      data += std::string("\x00\xa0\x00", 3);
    else
      data += '\xa0';
  }
  return data;
}

// The page as it shows without the redaction's fill: the content it drew
// last is dropped, so the image itself shows.
rz::test::Raster render_without_fill(const std::string& path) {
  rz::pdf::PdfDocument document = rz::engine::load_document(rz::test::read_file(path));
  PdfObject page = document.pages()[0];
  PdfObject contents = page.get("Contents");
  // Relies on the page's content being an array whose last entry is the redaction's fill. If the
  // fill were drawn anywhere else, this would remove the wrong content.
  contents.erase_at(contents.size() - 1);
  // Saved beside the result under another name, so the redacted file itself can still be examined.
  const std::string bare = path + ".bare.pdf";
  rz::engine::save_document_to_path(document, bare);
  return rz::test::render_page(bare, 1, 72);
}

// A box drawn on top would look right while the picture beneath could still be extracted. The test
// therefore takes the fill away and looks at the image's own samples, for several ways of storing
// them.
TEST(Redaction, CoveredPixelsArePaintedInTheImageItself) {
  engine::DecodedImage green;
  green.width = 40, green.height = 20, green.layout = engine::PixelLayout::Rgb;
  const std::string rgb = green_pixels(3);
  green.pixels.assign(rgb.begin(), rgb.end());
  const Bytes jpeg = engine::encode_jpeg(green, 95);
  // The last field is the colour the image shows where no box covers it.
  struct Case {
    const char* name;
    Bytes pdf;
    Rgb8 seen;
  };
  // In the grey case two samples share a byte, so 40 x 20 samples take 400 bytes. Each sample is
  // 10 out of 15, which is 170 on a scale of 255.
  const std::vector<Case> cases = {
      {"RGB samples", image_page("/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb), {0, 160, 0}},
      {"JPEG",
       image_page("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                  std::string(jpeg.begin(), jpeg.end())),
       {0, 160, 0}},
      {"grey samples of 4 bits",
       image_page("/ColorSpace /DeviceGray /BitsPerComponent 4", std::string(400, '\xaa')),
       {170, 170, 170}},
      {"an inline image",
       document({"q 200 0 0 100 50 50 cm BI /W 40 /H 20 /CS /RGB /BPC 8 ID " + rgb + " EI Q"}),
       {0, 160, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Over the image's left half, in red.
    const auto burned = apply(dir, c.pdf, {mark(1, "redact", 40, 40, 150, 160, "", "#ff0000")});
    ASSERT_EQ(burned.result.status, 0) << burned.result.err;
    EXPECT_TRUE(rz::test::qpdf_check(burned.path));
    const auto raster = render_without_fill(burned.path);
    const int top = 300 - 100;  // the image's middle row as rendered
    // The box ends at x 150, the middle of the image. These columns lie to the left of that edge
    // and those checked after them to the right, each at least ten points away from it.
    for (int x : {60, 100, 140}) {
      const Rgb8 p = raster.at(x, top);
      // Asks only that the old colour is gone, whatever has replaced it.
      EXPECT_FALSE(raster.near(x, top, c.seen, 30)) << x << ": " << p.r << " " << p.g << " " << p.b;
    }
    for (int x : {160, 200, 240}) EXPECT_TRUE(raster.near(x, top, c.seen, 30)) << x;

    // Only the painted copy is left in the file.
    const auto saved = rz::engine::load_document(rz::test::read_file(burned.path));
    int images = 0;
    for (const auto& object : saved.all_objects()) {
      // The comparison adds 1 for an image and 0 for anything else.
      images += object.is_stream() && object.stream_dict().get("Subtype").is_name("Image");
    }
    // This holds for the inline image as well, so its painted version is stored as an image
    // object. A count of two would mean that the unpainted original is still in the file.
    EXPECT_EQ(images, 1);
  }
}

// When something under a box cannot be removed, the command has to fail as a whole. Saving anyway
// would leave a file that looks redacted and still holds the content.
TEST(Redaction, WhatCannotBeRemovedFailsTheCallAndWritesNothing) {
  // The last field is a part of the message that must appear. Some end in an open bracket because
  // the detail that follows is not compared.
  struct Case {
    const char* name;
    Bytes pdf;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"content that cannot be read", document({"BT /F1 12 Tf 50 200 Td (Unclosed Tj ET"}),
       "the page content cannot be read ("},
      {"an image that cannot be decoded",
       image_page("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode", "not a picture"),
       "an image under the box cannot be painted over: its data uses a filter that cannot be decoded "
       "(JPXDecode)"},
      {"a form that draws itself",
       document({"/Fm1 Do"}, "/XObject << /Fm1 5 0 R >>",
                [](RawPdf& pdf) {
                  // The form's resources name the form itself, and its content draws it twice, so
                  // each level doubles the number of drawings: 2, 4, 8 and so on. Without a limit
                  // on depth or count, the walk would never end.
                  pdf.stream(5,
                             "/Type /XObject /Subtype /Form /BBox [0 0 400 300] "
                             "/Resources << /XObject << /Fm1 5 0 R >> >>",
                             "/Fm1 Do /Fm1 Do");
                }),
       "its forms are nested too deeply or drawn too often"},
      {"content that inflates past what is read",
       document({"replaced below"}, "",
                [](RawPdf& pdf) {
                  // Replaces object 11, the first page's content, with spaces that inflate to 300
                  // MiB, above the 256 MiB limit named in the message. The limit stops a small
                  // file from using up memory.
                  pdf.stream(11, "/Filter /FlateDecode", rz::test::flate_of_spaces(std::size_t{300} << 20));
                }),
       "the page content cannot be decoded (a stream's data is larger than 256 MiB once decoded)"},
      {"an inline image that cannot be decoded",
       document({"q 100 0 0 100 50 100 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /DCT ID \x01\x02\x03\x04 EI Q"}),
       "an image under the box cannot be painted over: its JPEG data cannot be decoded ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Over part of each picture.
    const auto burned = apply(dir, c.pdf, {mark(1, "redact", 40, 40, 120, 260)});
    EXPECT_EQ(burned.result.status, 1);
    // The message is checked in three pieces: a prefix naming the page, the reason, and the
    // assurance that nothing was saved.
    EXPECT_EQ(burned.result.err.rfind("Invalid operation: Cannot redact page 1: ", 0), 0u)
        << burned.result.err;
    EXPECT_TRUE(has(burned.result.err, c.why)) << burned.result.err;
    EXPECT_TRUE(has(burned.result.err, ". Nothing was saved.")) << burned.result.err;
    // Backs up that assurance: no output file may exist, not even an incomplete one.
    EXPECT_FALSE(std::filesystem::exists(burned.path));
  }
}

TEST(Redaction, APictureWhollyUnderTheBoxGoesUnread) {
  // Neither picture can be decoded, but neither needs to be.
  const Bytes pdf =
      image_page("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode", "not a picture");
  TempDir dir;
  // The box reaches beyond the image on all sides, 40 to 300 against 50 to 250 across and 40 to
  // 260 against 50 to 150 upwards. The samples are thus not needed, and the image is removed
  // instead of painted.
  const auto burned = apply(dir, pdf, {mark(1, "redact", 40, 40, 300, 260)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  const auto saved = rz::engine::load_document(rz::test::read_file(burned.path));
  for (const auto& object : saved.all_objects()) {
    EXPECT_FALSE(object.is_stream() && object.stream_dict().get("Subtype").is_name("Image"));
  }
  // qpdf does not decode this filter and copies its data as it is, so leftover bytes would still
  // be readable here.
  EXPECT_FALSE(has(readable_file(burned.path), "not a picture"));

  TempDir inline_dir;
  // An inline image has no object of its own; its data sits in the content stream, so that is
  // where it has to be cut out.
  const auto inline_burned = apply(
      inline_dir, document({"q 100 0 0 100 50 100 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /DCT ID Garbage EI Q"}),
      {mark(1, "redact", 40, 40, 300, 260)});
  ASSERT_EQ(inline_burned.result.status, 0) << inline_burned.result.err;
  EXPECT_FALSE(has(readable_file(inline_burned.path), "Garbage"));
}

// Marks take effect in list order, so the redaction has to act on what earlier marks added as well
// as on the original page.
TEST(Redaction, MarksDrawnEarlierInTheSameCallAreTakenOutToo) {
  TempDir dir;
  // The page's own content draws nothing, so any text found afterwards must come from the first
  // mark.
  const auto burned = apply(dir, document({"0 g"}),
                            {mark(1, "text", 50, 180, 250, 220, R"("text":"Typed secret","fontSize":12)"),
                             mark(1, "redact", 40, 170, 260, 230)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  EXPECT_FALSE(has(rz::test::pdftotext(burned.path), "secret"));
  EXPECT_FALSE(has(readable_file(burned.path), "secret"));

  // A picture placed earlier in the call, half under a box: its covered half is painted.
  engine::DecodedImage green;
  green.width = 4, green.height = 2, green.layout = engine::PixelLayout::Rgb;
  for (int i = 0; i < 8; ++i) green.pixels.insert(green.pixels.end(), {0, 160, 0});
  TempDir picture_dir;
  // The four columns of the picture are each 25 points wide from x 100 to 200. The box ends at x
  // 150 and so covers the first two columns, over the full height.
  const auto pictured =
      apply(picture_dir, document({"0 g"}),
            {mark(1, "image", 100, 100, 200, 150,
                  R"("imageData":)" + rz::test::json_quoted(rz::test::data_url(engine::encode_png(green)))),
             mark(1, "redact", 90, 90, 150, 160, "", "#ff0000")});
  ASSERT_EQ(pictured.result.status, 0) << pictured.result.err;
  const auto saved = rz::engine::load_document(rz::test::read_file(pictured.path));
  std::vector<std::string> pixels;
  for (const auto& object : saved.all_objects()) {
    if (object.is_stream() && object.stream_dict().get("Subtype").is_name("Image")) {
      pixels.push_back(object.stream_data());
    }
  }
  // Stops the test unless exactly one image remains, which rules out an untouched copy and makes
  // the access below valid.
  ASSERT_EQ(pixels.size(), 1u);
  const std::string red("\xff\x00\x00", 3), leaf("\x00\xa0\x00", 3);
  // Two rows, each with two painted and two original pixels. Exact equality is possible because
  // PNG is lossless; a JPEG would have needed a tolerance.
  EXPECT_EQ(pixels[0], red + red + leaf + leaf + red + red + leaf + leaf);
}

// Annotations keep their text outside the page content, in places such as /Contents and the form
// field value /V, so removing drawn text alone would leave it in the file.
TEST(Redaction, AnnotationsUnderTheBoxLeaveThePageAndTheForm) {
  TempDir dir;
  const Bytes input = document(
      {"0 g"}, "",
      [](RawPdf& pdf) {
        // Gives the catalog a form with two fields: 6 lies under the box and 9 beside it.
        pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 9 0 R] >> >>");
        pdf.object(5,
                   "<< /Type /Annot /Subtype /FreeText /Rect [60 190 160 210] /Contents (AnnotSecret) /DA "
                   "(/F1 9 Tf) >>");
        pdf.object(
            6,
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (FieldSecret) /Rect [60 150 160 170] >>");
        pdf.object(
            7,
            "<< /Type /Annot /Subtype /Text /Rect [100 160 120 180] /Contents (NoteSecret) /Popup 8 0 R >>");
        // The popup lies outside the box, but it belongs to the note under it and has to go along
        // with that note.
        pdf.object(8, "<< /Type /Annot /Subtype /Popup /Rect [250 50 350 120] /Parent 7 0 R >>");
        // Starts at x 250, while the box ends at 200, so this field must stay both on the page and
        // in the form.
        pdf.object(9,
                   "<< /Type /Annot /Subtype /Widget /FT /Tx /T (other) /V (FieldPublic) /Rect [250 150 350 "
                   "170] >>");
      },
      "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]");
  const auto burned = apply(dir, input, {mark(1, "redact", 50, 140, 200, 220)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  EXPECT_TRUE(rz::test::qpdf_check(burned.path));
  const std::string file = readable_file(burned.path);
  for (const char* gone : {"AnnotSecret", "FieldSecret", "NoteSecret"}) EXPECT_FALSE(has(file, gone)) << gone;
  EXPECT_TRUE(has(file, "FieldPublic"));
  const auto saved = rz::engine::load_document(rz::test::read_file(burned.path));
  // A count of one also shows that the popup is gone, although the box never touched it.
  EXPECT_EQ(saved.pages()[0].get("Annots").size(), 1u);  // the widget beside the box
  // A field removed from the page but still listed in the form would keep its value in the file.
  EXPECT_EQ(saved.catalog().get("AcroForm").get("Fields").size(), 1u);
}

// A structure tree describes content for assistive software and may repeat it word for word in
// /ActualText or /Alt. Those copies must go with the content they describe, and the descriptions
// of other content must stay.
TEST(Redaction, WhatTheStructureTreeSaysAboutRedactedContentGoes) {
  TempDir dir;
  const Bytes input = document(
      {"/P << /MCID 0 >> BDC BT /F1 12 Tf 50 200 Td (Classified) Tj ET EMC "
       "/P << /MCID 1 >> BDC BT /F1 12 Tf 50 100 Td (Open) Tj ET EMC "
       "q 100 0 0 50 250 180 cm /Im1 Do Q"},
      "/XObject << /Im1 5 0 R >>",
      [](RawPdf& pdf) {
        pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 6 0 R >>");
        // The image's /StructParent of 1 is the key under which the parent tree lists its element,
        // number 9.
        pdf.stream(5,
                   "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                   "/BitsPerComponent 8 /StructParent 1",
                   "\x10\x20");
        // The page's key, 0, leads to an array indexed by marked-content number: MCID 0 belongs to
        // element 7 and MCID 1 to element 8. This is how the removed text is traced to its
        // description.
        pdf.object(6,
                   "<< /Type /StructTreeRoot /K [7 0 R 8 0 R 9 0 R] /ParentTree << /Nums [0 [7 0 R 8 0 R] 1 "
                   "9 0 R] >> >>");
        pdf.object(7, "<< /Type /StructElem /S /P /ActualText (SecretActual) /Alt (SecretAlt) >>");
        pdf.object(8, "<< /Type /StructElem /S /P /Alt (PublicAlt) >>");
        pdf.object(9, "<< /Type /StructElem /S /Figure /Alt (FigureSecret) >>");
      },
      "/StructParents 0");
  // Over the first line and the image's left half.
  const auto burned = apply(dir, input, {mark(1, "redact", 45, 190, 300, 240)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  const std::string file = readable_file(burned.path);
  // The figure's description is removed even though the box covers only part of the image.
  for (const char* gone : {"Classified", "SecretActual", "SecretAlt", "FigureSecret"}) {
    EXPECT_FALSE(has(file, gone)) << gone;
  }
  EXPECT_TRUE(has(file, "PublicAlt"));
  EXPECT_TRUE(rz::test::qpdf_check(burned.path));
}

TEST(TextEdit, AReplacedLineShowsTheNewTextAndNotTheOld) {
  TempDir dir;
  const Bytes input =
      document({"BT /F1 12 Tf 50 200 Td (Old wording here) Tj ET BT /F1 12 Tf 50 150 Td (Other line) Tj ET"});
  // The replaced line's box as the viewer measured it, and the new text in a box of its own.
  const std::string orig = R"("originalText":"Old wording here","origX":0.125,"origY":)" +
                           engine::format_shortest((300.0 - 212) / 300) +
                           R"(,"origWidth":0.25,"origHeight":)" + engine::format_shortest(15.0 / 300);
  // The original box works out to x 50 to 150 and y 197 to 212 in page points, around the line
  // drawn at y 200. It is separate from the new text's box, so the replacement may be wider than
  // the text it replaces.
  const auto burned = apply(
      dir, input, {mark(1, "text", 50, 195, 300, 215, R"("text":"New wording","fontSize":12,)" + orig)});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  const std::string text = rz::test::pdftotext(burned.path);
  EXPECT_TRUE(has(text, "New wording")) << text;
  EXPECT_FALSE(has(text, "Old wording")) << text;
  // The line at y 150 lies below both boxes and must not change.
  EXPECT_TRUE(has(text, "Other line")) << text;
}

TEST(TextMark, WrapsInTheChosenStandardFace) {
  TempDir dir;
  // 60 points wide at 14 points: eight bytes to a line.
  const auto burned =
      apply(dir, document({"0 g"}),
            {mark(1, "text", 100, 150, 160, 250,
                  R"("text":"one two three","fontSize":14,"fontFamily":"Georgia","bold":true,)"
                  R"("italic":true,"underline":true)")});
  ASSERT_EQ(burned.result.status, 0) << burned.result.err;
  EXPECT_EQ(burned.result.out, "1\n");
  // "one two" takes seven characters, so "three" no longer fits and starts the second line.
  EXPECT_TRUE(has(rz::test::pdftotext(burned.path), "one two\nthree\n"));
  // pdffonts lists the fonts the file refers to. Georgia is not among PDF's standard fonts, so the
  // mark uses the standard serif face that matches both bold and italic.
  const auto fonts = rz::test::run_program({"pdffonts", burned.path});
  EXPECT_TRUE(has(fonts.out, "Times-BoldItalic")) << fonts.out;
}

}  // namespace
}  // namespace rz::commands
