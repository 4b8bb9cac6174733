/*
 * Checks what happens to a page when content is appended and a Helvetica font is added to its
 * resources. Old content must end up between a save and a restore of the graphics state, in its
 * old order, with the new stream after it, and dictionaries shared with other pages must stay as
 * they were. The tests look at the objects directly through contents_text(), or save the document
 * and read its text with poppler, which also shows whether broken old content hides the new.
 */
#include "pdf_engine/core/page_content.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;

// Builds a document of two pages. page_entries goes into the first, object 3; the second, object
// 9, refers to font dictionary 7, so a test can see whether a change to the first page leaks into
// a shared object.
PdfDocument one_page(const std::string& page_entries, const std::string& extra_objects_note = "") {
  (void)extra_objects_note;
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + page_entries + " >>");
  pdf.object(9, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font 7 0 R >> >>");
  pdf.stream(4, "", "0 0 1 rg 0 0 10 10 re f");
  pdf.stream(5, "", "1 0 0 rg 10 10 10 10 re f");
  // An array that is an object of its own, for pages whose /Contents is a reference to it rather
  // than the array itself.
  pdf.object(6, "[4 0 R 5 0 R]");
  pdf.object(7, "<< /F9 8 0 R >>");
  pdf.object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  pdf.end_revision("/Root 1 0 R");
  return load_document(pdf.bytes());
}

// Puts "|" after each stream, which makes both the order and the borders of the streams visible in
// one string. A single stream is treated as a list of one.
std::string contents_text(const PdfObject& page) {
  std::string joined;
  const PdfObject contents = page.get("Contents");
  for (const auto& s : contents.is_array() ? contents.items() : std::vector<PdfObject>{contents}) {
    joined += s.stream_data() + "|";
  }
  return joined;
}

TEST(AppendPageContent, WithoutContentsSetsTheNewStreamOnly) {
  auto doc = one_page("");
  auto page = doc.pages()[0];
  append_page_content(doc, page, "new");
  EXPECT_TRUE(page.get("Contents").is_stream());
  EXPECT_EQ(contents_text(page), "new|");
}

// The wrapping consists of separate streams, so the old ones are not rewritten. The line feed
// before Q keeps it apart from an old stream that ends without white space, as "re f" does. A
// /Contents that is neither a stream nor an array, such as 12, is replaced and needs no wrapping.
TEST(AppendPageContent, WrapsOldContentInSaveAndRestore) {
  struct Case {
    std::string contents;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/Contents 4 0 R", "q\n|0 0 1 rg 0 0 10 10 re f|\nQ\n|new|"},
      {"/Contents [4 0 R 5 0 R]", "q\n|0 0 1 rg 0 0 10 10 re f|1 0 0 rg 10 10 10 10 re f|\nQ\n|new|"},
      // A reference to an array object is spliced: nesting it would lose the old content.
      {"/Contents 6 0 R", "q\n|0 0 1 rg 0 0 10 10 re f|1 0 0 rg 10 10 10 10 re f|\nQ\n|new|"},
      {"/Contents 12", "new|"},
  };
  for (const auto& c : cases) {
    auto doc = one_page(c.contents);
    auto page = doc.pages()[0];
    append_page_content(doc, page, "new");
    EXPECT_EQ(contents_text(page), c.expected) << c.contents;
  }
}

// The second append wraps all that the first one left, its wrapping included. Two q and two Q
// result, and "first" runs inside the outer pair, so state it changes does not reach "second".
TEST(AppendPageContent, TwoAppendsNestTheWrapping) {
  auto doc = one_page("/Contents 4 0 R");
  auto page = doc.pages()[0];
  append_page_content(doc, page, "first");
  append_page_content(doc, page, "second");
  EXPECT_EQ(contents_text(page), "q\n|q\n|0 0 1 rg 0 0 10 10 re f|\nQ\n|first|\nQ\n|second|");
}

TEST(HelveticaFont, SharedFontDictionaryIsNotTouched) {
  auto doc = one_page("/Resources << /Font 7 0 R >>");
  auto page = doc.pages()[0];
  add_helvetica_font_resource(doc, page);
  const PdfObject fonts = page.get("Resources").get("Font");
  // The page now holds a direct copy of the font dictionary, with the old F9 entry and the new
  // font together.
  EXPECT_FALSE(fonts.is_indirect());
  EXPECT_TRUE(fonts.has("F9"));
  EXPECT_TRUE(fonts.has("QuorvaF1"));
  EXPECT_EQ(fonts.get("QuorvaF1").get("BaseFont").name_value(), "Helvetica");
  EXPECT_EQ(fonts.get("QuorvaF1").get("Encoding").name_value(), "WinAnsiEncoding");
  EXPECT_FALSE(doc.object({7, 0}).has("QuorvaF1"));
  // The other page sharing the font dictionary is unchanged.
  EXPECT_FALSE(doc.pages()[1].get("Resources").get("Font").has("QuorvaF1"));
}

TEST(HelveticaFont, SecondCallAddsNothing) {
  auto doc = one_page("/Resources << >>");
  auto page = doc.pages()[0];
  add_helvetica_font_resource(doc, page);
  const auto first = page.get("Resources").get("Font").get("QuorvaF1").id();
  // A new object would raise this number, so an equal value after the second call shows that no
  // spare font object was made.
  const auto count = doc.max_object_number();
  add_helvetica_font_resource(doc, page);
  EXPECT_EQ(page.get("Resources").get("Font").get("QuorvaF1").id(), first);
  EXPECT_EQ(doc.max_object_number(), count);
}

TEST(HelveticaFont, DrawnTextShowsInASecondReader) {
  auto doc = one_page("/Contents 4 0 R");
  auto page = doc.pages()[0];
  add_helvetica_font_resource(doc, page);
  // The PDF string holds octal escapes: \351 is é and \200 is € in WinAnsiEncoding. The text found
  // below depends on the font having that encoding. The page starts without /Resources, so these
  // are created as well.
  append_page_content(doc, page, "BT /QuorvaF1 12 Tf 20 100 Td (Caf\\351 \\200) Tj ET");
  rz::test::TempDir dir;
  save_document_to_path(doc, dir.file("out.pdf"));
  EXPECT_TRUE(rz::test::qpdf_check(dir.file("out.pdf")));
  EXPECT_NE(rz::test::pdftotext(dir.file("out.pdf"), 1).find("Café €"), std::string::npos);
}

// Old content that breaks off inside a string, a hex string, an array, a
// dictionary or a text object, or that stops poppler part-way (an operator
// short of operands): what is appended still shows, and the old text too.
TEST(AppendPageContent, ShowsAfterOldContentThatBreaksOffOrStopsReaders) {
  const std::string old_text = "BT /F1 12 Tf 20 150 Td (Old) Tj ET ";
  const std::vector<std::string> endings = {
      "[ /oops",
      "<< /oops",
      "BT /F1 12 Tf 20 120 Td (Potato\nET\n",
      "BT /F1 12 Tf <fade\nET\n)>quack <ff\n",
      "BT /F1 12 Tf (one \\",
      "BI /W 1 /H 1 /BPC 8 /CS /G ID x",
      "BT /F1 1e2 Tf 20 100 Td (Lost) Tj ET",
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending);
    RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Resources << /Font << /F1 5 0 R >> >> >>");
    // The complete old text comes first and the broken ending follows in the same stream, so
    // readers have shown "Old" before they reach the damage.
    pdf.stream(4, "", old_text + ending);
    pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.end_revision("/Root 1 0 R");
    auto doc = load_document(pdf.bytes());
    auto page = doc.pages()[0];
    // One call is enough for both appends, since the font stays in the page's resources.
    add_helvetica_font_resource(doc, page);
    append_page_content(doc, page, "BT /QuorvaF1 12 Tf 20 50 Td (Marked) Tj ET");
    // Twice: the second append reads the first one's result.
    append_page_content(doc, page, "BT /QuorvaF1 12 Tf 20 30 Td (Again) Tj ET");
    rz::test::TempDir dir;
    save_document_to_path(doc, dir.file("out.pdf"));
    const std::string text = rz::test::pdftotext(dir.file("out.pdf"), 1);
    for (const char* expected : {"Old", "Marked", "Again"}) EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace rz::engine
