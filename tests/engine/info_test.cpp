// Document information, metadata and page text, read back with poppler.

#include "pdf_engine/document/info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/document/page_text.h"
#include "pdf_engine/document/xmp_texts.h"
#include "pdf_engine/organize/page_edits.h"
#include "support/engine_errors.h"
#include "support/pdf_json.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::info_value;
using rz::test::RawPdf;
using rz::test::run_program;
using rz::test::TempDir;
using Texts = std::vector<std::string>;

// A one-page document whose trailer carries `info` ("/Info 9 0 R" with object
// 9 = `info_object`, or a direct dictionary).
RawPdf with_info(const std::string& trailer_info, const std::string& info_object = "") {
  // The three pages give three cases of page size: a rotated page, a box whose corners are swapped
  // in x, and a page with no MediaBox of its own or from its parent.
  RawPdf pdf("1.6");
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 90 >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [500 0 100 300.5] >>");
  pdf.object(5, "<< /Type /Page /Parent 2 0 R >>");
  // Without a body object 9 is not written, so callers that refer to it in the trailer must pass
  // one.
  if (!info_object.empty()) pdf.object(9, info_object);
  pdf.end_revision("/Root 1 0 R " + trailer_info);
  return pdf;
}

// Bytes of a literal, NULs included.
template <std::size_t N>
std::string raw(const char (&text)[N]) {
  // N counts the terminating NUL, which is dropped. A plain const char* conversion would cut the
  // UTF-16 cases short at their first zero byte.
  return std::string(text, N - 1);
}

TEST(DocumentInfo, DecodesEveryFormOfTextString) {
  // Without a mark, valid UTF-8 wins over PDFDocEncoding: C3 A9 is read as é, while a lone E9 is
  // not valid UTF-8 and falls back. D83D DE00 combines to U+1F600. After an unpaired high
  // surrogate the next unit is kept, so "A" survives. Some literals are split because a hex escape
  // would otherwise swallow the letters C, a and f, or A, as further digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {raw("Plain"), "Plain"},
      {raw("Caf\xE9"), "Café"},      // PDFDocEncoding (Latin-1 range)
      {raw("\x80 \x93"), "• ﬁ"},     // PDFDocEncoding's own characters
      {raw("Caf\xC3\xA9"), "Café"},  // UTF-8 from earlier versions
      {raw("\xEF\xBB\xBF"
           "Caf\xC3\xA9"),
       "Café"},                                               // UTF-8 with its mark
      {raw("\xFE\xFF\x00H\x00i"), "Hi"},                      // UTF-16BE
      {raw("\xFE\xFF\x00H\x00"), "H"},                        // odd byte dropped
      {raw("\xFE\xFF\xD8\x3D\xDE\x00"), "\xF0\x9F\x98\x80"},  // surrogate pair
      {raw("\xFE\xFF\xD8\x00\x00"
           "A"),
       "\xEF\xBF\xBD"
       "A"},                                      // unpaired high surrogate
      {raw("\xFE\xFF\xDC\x00"), "\xEF\xBF\xBD"},  // lone low surrogate
      {raw(""), ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_text_string(bytes), text) << bytes;
}

TEST(DocumentInfo, ReportsFileFactsTextsAndMediaBoxSizes) {
  TempDir dir;
  const auto path = dir.file("info.pdf");
  // The doubled backslash leaves \351 for the PDF parser, an octal escape for byte E9. The author
  // is a hex string of UTF-16BE with its mark, and object 7 is never written.
  rz::test::write_file(path, with_info("/Info 9 0 R",
                                       "<< /Title (Caf\\351) /Author <FEFF00480069> /Subject 7 0 R "
                                       "/Keywords (k) /Creator (Writer) /Producer (Maker) >>")
                                 .bytes());
  const auto info = read_document_info(path);
  EXPECT_EQ(info.path, path);
  EXPECT_EQ(info.file_name, "info.pdf");
  EXPECT_EQ(info.file_size, std::filesystem::file_size(path));
  EXPECT_EQ(info.page_count, 3u);
  EXPECT_EQ(info.pdf_version, "1.6");
  EXPECT_FALSE(info.is_encrypted);
  EXPECT_EQ(info.title, "Café");
  EXPECT_EQ(info.author, "Hi");
  EXPECT_EQ(info.subject, "");  // a reference to nothing
  EXPECT_EQ(info.keywords, "k");
  EXPECT_EQ(info.creator, "Writer");
  EXPECT_EQ(info.producer, "Maker");
  // MediaBox as stored, rotation ignored, never negative; 612x792 without one.
  const std::vector<std::array<float, 2>> sizes{{842, 595}, {400, 300.5f}, {612, 792}};
  // Exact comparison of floats works here because all these sizes, 300.5 included, have exact
  // binary values. The 400 comes from the corners 500 and 100.
  EXPECT_EQ(info.page_dimensions, sizes);

  EXPECT_EQ(rz::test::engine_error_of([&] { read_document_info(dir.file("missing.pdf")); }),
            "I/O error: No such file or directory (os error 2)");
}

TEST(DocumentInfo, NamesTheFileAfterItsLastComponent) {
  // A trailing slash or "." is skipped to reach the component before it; a path that is empty, the
  // root or ends in ".." has no name and gets the fallback.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/b/c.pdf", "c.pdf"}, {"c.pdf", "c.pdf"},   {"/a/b/", "b"},           {"/a/b/.", "b"},
      {"/", "Untitled.pdf"},   {"", "Untitled.pdf"}, {"a/..", "Untitled.pdf"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(info_file_name(path), name) << path;
}

TEST(DocumentInfo, MetadataWrittenReadsBackTheSameInEveryReader) {
  TempDir dir;
  const auto input = dir.file("in.pdf"), output = dir.file("out.pdf");
  // Creator and CreationDate are not among the edited fields, so they show whether the other
  // entries survive, while the old title has to give way.
  rz::test::write_file(input, with_info("/Info 9 0 R",
                                        "<< /Creator (Writer) /CreationDate (D:20200101000000Z) "
                                        "/Title (Old) >>")
                                  .bytes());
  // In the last row, "Â£" would be the bytes C2 A3 in PDFDocEncoding, which a reader that prefers
  // UTF-8 takes for "£". The writer must choose a form that cannot be misread.
  const std::vector<rz::payload::UpdateMetadataInput> inputs = {
      {"Zoë's café", "Ελληνικά ✓", "", "a, b"},
      {"", "", "", ""},
      {"Plain", "日本語", "Ünïcödé", "(paren) \\ back"},
      // Texts whose PDFDocEncoding bytes happen to be valid UTF-8.
      {"Â£ 5", "Ã—x", "ÃŸ", "Ô€"},
  };
  // Each round starts again from the untouched input and replaces the output, so no text carries
  // over from the round before.
  for (const auto& metadata : inputs) {
    write_document_info(input, output, metadata);
    ASSERT_TRUE(rz::test::qpdf_check(output));
    const auto info = read_document_info(output);
    EXPECT_EQ(info.title, metadata.title);
    EXPECT_EQ(info.author, metadata.author);
    EXPECT_EQ(info.subject, metadata.subject);
    EXPECT_EQ(info.keywords, metadata.keywords);
    EXPECT_EQ(info.creator, "Writer");
    EXPECT_EQ(info.producer, "RovoziRov");
    // A second, independent reader: a mistake made the same way in both writing and reading here
    // would cancel out in the checks above.
    const auto shown = rz::test::pdfinfo(output);
    EXPECT_EQ(info_value(shown, "Title"), metadata.title);
    EXPECT_EQ(info_value(shown, "Author"), metadata.author);
    EXPECT_EQ(info_value(shown, "Subject"), metadata.subject);
    EXPECT_EQ(info_value(shown, "Keywords"), metadata.keywords);
    EXPECT_EQ(info_value(shown, "Producer"), "RovoziRov");
    // Only its presence is checked, since pdfinfo prints the date in a format of its own.
    EXPECT_NE(info_value(shown, "CreationDate"), "");
  }
  // Into the input itself.
  write_document_info(input, input, inputs[0]);
  // Reading the title back shows that the input was taken in before the same path was overwritten.
  EXPECT_EQ(read_document_info(input).title, inputs[0].title);
}

// What a writer of XMP typically puts in a PDF: the texts as RDF elements
// (titles in two languages, two authors), and others as attributes.
const std::string kAdobePacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "pdf:Producer=\"Old Producer\" xmp:CreatorTool=\"Writer\">\n"
    "<dc:format>application/pdf</dc:format>\n"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Old title</rdf:li>"
    "<rdf:li xml:lang=\"de\">Alter Titel</rdf:li></rdf:Alt></dc:title>\n"
    "<dc:creator><rdf:Seq><rdf:li>Old One</rdf:li><rdf:li>Old Two</rdf:li></rdf:Seq></dc:creator>\n"
    "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Old subject</rdf:li></rdf:Alt></dc:description>\n"
    "<pdf:Keywords>old, words</pdf:Keywords>\n"
    "</rdf:Description></rdf:RDF></x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

TEST(XmpTexts, TheTextsTheUserEditsReplaceTheirCopiesInThePacket) {
  // The texts hold <, >, & and quotes on purpose: written unescaped, they would break the markup
  // around them.
  const XmpTexts texts{"Отчёт <Q&A>", "Zoë \"Z\"", "Ωμέγα", "α, β", "RovoziRov"};
  const auto updated = replace_xmp_texts(kAdobePacket, texts);
  ASSERT_TRUE(updated);
  // Both language versions of the title receive the one new text, and the two authors collapse
  // into a single list item. CreatorTool and dc:format must come through unchanged.
  for (const std::string expected :
       {"<rdf:li xml:lang=\"x-default\">Отчёт &lt;Q&amp;A&gt;</rdf:li><rdf:li xml:lang=\"de\">Отчёт &lt;Q&amp;A&gt;</rdf:li>",
        "<dc:creator><rdf:Seq><rdf:li>Zoë &quot;Z&quot;</rdf:li></rdf:Seq></dc:creator>",
        "<rdf:li xml:lang=\"x-default\">Ωμέγα</rdf:li>", "<pdf:Keywords>α, β</pdf:Keywords>",
        "pdf:Producer=\"RovoziRov\"", "xmp:CreatorTool=\"Writer\"", "<dc:format>application/pdf</dc:format>",
        "<?xpacket end=\"w\"?>"}) {
    EXPECT_NE(updated->find(expected), std::string::npos) << expected << "\n" << *updated;
  }
  // The search is case-sensitive: "Old" covers titles, authors, subject and producer, but the
  // lower-case keywords and the German title need entries of their own.
  for (const std::string old : {"Old", "Alter", "old, words"}) EXPECT_EQ(updated->find(old), std::string::npos) << old;

  // Other prefixes, properties written as empty elements or attributes, an empty author.
  const std::string other =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><r:RDF xmlns:r=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<r:Description xmlns:d='http://purl.org/dc/elements/1.1/' xmlns:p='http://ns.adobe.com/pdf/1.3/' "
      "p:Keywords='x'><d:title><r:Alt><r:li xml:lang='x-default'/></r:Alt></d:title>"
      "<d:creator><r:Seq><r:li>Someone</r:li></r:Seq></d:creator><p:Producer/></r:Description></r:RDF></x:xmpmeta>";
  // Properties are found by namespace address, not by prefix. Empty elements open into a pair to
  // take the text, single quotes around attributes stay, and an empty author leaves a list without
  // items.
  const auto second = replace_xmp_texts(other, {"T", "", "S", "K & L", "RovoziRov"});
  ASSERT_TRUE(second);
  for (const std::string expected : {"<r:li xml:lang='x-default'>T</r:li>", "<d:creator><r:Seq></r:Seq></d:creator>",
                                     "p:Keywords='K &amp; L'", "<p:Producer>RovoziRov</p:Producer>"}) {
    EXPECT_NE(second->find(expected), std::string::npos) << expected << "\n" << *second;
  }

  // Nothing to change, or nothing this edit can follow: left alone.
  EXPECT_FALSE(replace_xmp_texts("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", texts));
  EXPECT_FALSE(replace_xmp_texts("not xml at all", texts));
  std::string unclosed = kAdobePacket;
  // Removes the 11 characters of the closing tag, so the elements no longer nest; the packet must
  // then be refused as a whole, not changed in part.
  unclosed.erase(unclosed.find("</dc:title>"), 11);
  EXPECT_FALSE(replace_xmp_texts(unclosed, texts));
}

TEST(DocumentInfo, MetadataEditedReachesTheXmpPacketToo) {
  // The second round first sends the file through qpdf with stream compression requested, so the
  // packet is also edited in a file that another program laid out.
  for (const bool compressed : {false, true}) {
    RawPdf pdf("1.6");
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.stream(6, "/Type /Metadata /Subtype /XML", kAdobePacket);
    // The trailer has no /Info, so the title that pdfinfo shows at the end can only come from a
    // dictionary the edit added or from the packet.
    pdf.end_revision("/Root 1 0 R");
    TempDir dir;
    auto input = dir.file("in.pdf");
    const auto output = dir.file("out.pdf");
    rz::test::write_file(input, pdf.bytes());
    if (compressed) {
      ASSERT_EQ(run_program({"qpdf", "--compress-streams=y", "--stream-data=compress", input, dir.file("z.pdf")}).status, 0);
      input = dir.file("z.pdf");
    }
    write_document_info(input, output, {"Новое название", "Ann", "Sub", "k1"});
    ASSERT_TRUE(rz::test::qpdf_check(output));
    const auto meta = run_program({"pdfinfo", "-meta", output}).out;
    EXPECT_NE(meta.find("<rdf:li xml:lang=\"x-default\">Новое название</rdf:li>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<rdf:li>Ann</rdf:li>"), std::string::npos) << meta;
    // One leftover "Old" would mean that a copy of a former text, the producer attribute included,
    // outlived the edit.
    EXPECT_EQ(meta.find("Old"), std::string::npos) << meta;
    EXPECT_EQ(info_value(rz::test::pdfinfo(output), "Title"), "Новое название");
  }
}

TEST(DocumentInfo, MetadataGetsADictionaryWhereThereIsNoUsableOne) {
  TempDir dir;
  // In turn: no entry, a reference to an object that does not exist, a reference to a string, and
  // a dictionary placed straight in the trailer.
  const std::vector<std::pair<std::string, RawPdf>> inputs = {
      {"none", with_info("")},
      {"broken", with_info("/Info 42 0 R")},
      {"not a dictionary", with_info("/Info 9 0 R", "(text)")},
      {"direct", with_info("/Info << /Creator (Direct maker) /Title (Direct) >>")},
  };
  for (const auto& [what, pdf] : inputs) {
    const auto input = dir.file("in.pdf"), output = dir.file("out.pdf");
    rz::test::write_file(input, pdf.bytes());
    if (what == "direct") {
      EXPECT_EQ(read_document_info(input).title, "Direct");
    }
    write_document_info(input, output, {"T", "A", "S", "K"});
    const auto shown = rz::test::pdfinfo(output);
    EXPECT_EQ(info_value(shown, "Title"), "T") << what;
    EXPECT_EQ(info_value(shown, "Keywords"), "K") << what;
    // Only the direct dictionary has entries worth keeping, so its creator must move along; the
    // other three start from nothing.
    EXPECT_EQ(info_value(shown, "Creator"), what == "direct" ? "Direct maker" : "") << what;
    EXPECT_TRUE(rz::test::qpdf_check(output)) << what;
  }
}

TEST(DocumentInfo, ADocumentThatNeedsAPasswordAnswersFromItsStructureAndRefusesEdits) {
  TempDir dir;
  const auto plain = dir.file("plain.pdf"), locked = dir.file("locked.pdf"),
             owner_only = dir.file("owner.pdf");
  rz::test::write_file(plain, with_info("/Info 9 0 R", "<< /Title (Secret title) >>").bytes());
  // The first copy needs "user" to open. The second has an empty user password, so it opens
  // without asking although it is encrypted.
  ASSERT_EQ(run_program({"qpdf", "--encrypt", "user", "owner", "256", "--", plain, locked}).status, 0);
  ASSERT_EQ(run_program({"qpdf", "--encrypt", "", "owner", "256", "--", plain, owner_only}).status, 0);

  // PDF encryption covers strings and streams but not numbers or the object structure, so page
  // count and sizes are readable without the password. The title is a string and is reported empty
  // instead of as scrambled bytes.
  const auto info = read_document_info(locked);
  EXPECT_TRUE(info.is_encrypted);
  EXPECT_EQ(info.page_count, 3u);
  EXPECT_EQ(info.page_dimensions.at(0), (std::array<float, 2>{842, 595}));
  EXPECT_EQ(info.title, "");

  const std::string needed =
      "PDF engine error: The document is protected by a password; it cannot be opened without it";
  const auto output = dir.file("out.pdf");
  EXPECT_EQ(rz::test::engine_error_of([&] {
              write_document_info(locked, output, {"T", "", "", ""});
            }),
            needed);
  EXPECT_EQ(rz::test::engine_error_of([&] { delete_pages_file(locked, output, {1}); }), needed);
  EXPECT_EQ(rz::test::engine_error_of([&] { rotate_pages_file(locked, output, {1}, 90); }), needed);
  EXPECT_EQ(rz::test::engine_error_of([&] { extract_page_texts(locked); }), needed);
  // All the refused edits above were given this path, so none of them may have created it. The
  // check has to come before the permitted edit below, which does write there.
  EXPECT_FALSE(std::filesystem::exists(output));

  // Without a user password the texts read, and an edit keeps the protection.
  const auto open = read_document_info(owner_only);
  EXPECT_TRUE(open.is_encrypted);
  EXPECT_EQ(open.title, "Secret title");
  write_document_info(owner_only, output, {"New", "", "", ""});
  const auto shown = rz::test::pdfinfo(output);
  EXPECT_EQ(info_value(shown, "Title"), "New");
  // rfind with position 0 tests for a prefix; pdfinfo adds details about permissions after the
  // "yes".
  EXPECT_EQ(info_value(shown, "Encrypted").rfind("yes", 0), 0u);
}

TEST(PageText, GivesOneTextPerPageEmptyWhereThereIsNone) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The box and the font sit on the parent node, so the pages depend on inheritance for both.
  pdf.object(2,
             "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 300 300] "
             "/Resources << /Font << /F1 9 0 R >> >> >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R >>");                  // nothing drawn
  pdf.object(5, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>");  // content that does not decode
  pdf.object(6, "<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>");
  pdf.stream(7, "", "BT /F1 20 Tf 20 200 Td (First words) Tj ET");
  // Declared as deflated but plain text, so decoding fails. That page must give an empty text and
  // not stop the page after it.
  pdf.stream(8, "/Filter /FlateDecode", "this is not deflated");
  pdf.object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Octal 351 is é in WinAnsiEncoding, so the page reads "Last été".
  pdf.stream(10, "", "BT /F1 20 Tf 20 200 Td (Last \\351t\\351) Tj ET");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto path = dir.file("text.pdf");
  rz::test::write_file(path, pdf.bytes());
  const auto texts = extract_page_texts(path);
  // Asserted, not merely expected, because the lines below index up to texts[3].
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].substr(0, 11), "First words");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "");
  // The length counts UTF-8 bytes: five for "Last ", two for each é and one for t make 10. Only
  // the start is compared, leaving open what the extractor adds after the words.
  EXPECT_EQ(texts[3].substr(0, 10), "Last été");

  EXPECT_EQ(rz::test::engine_error_of([&] { extract_page_texts(dir.file("missing.pdf")); }),
            "I/O error: No such file or directory (os error 2)");
  rz::test::write_file(dir.file("junk.pdf"), std::string("not a pdf at all"));
  // The file exists but is no PDF, so the error must come from the engine and not from I/O; only
  // its prefix is fixed.
  EXPECT_EQ(rz::test::engine_error_of([&] {
              extract_page_texts(dir.file("junk.pdf"));
            }).rfind("PDF engine error: ", 0),
            0u);
}

}  // namespace
}  // namespace rz::engine
