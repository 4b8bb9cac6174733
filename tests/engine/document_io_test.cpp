/*
 * Runs the PDF loader and saver over files built in memory, some well formed and some damaged on
 * purpose. A test typically turns the text of a small PDF into bytes, passes it to load_document
 * and checks the page count, then may save the document and look at what was written. LoadedFrom,
 * filled through the third argument, tells which stretch of the input was read and whether repair
 * was needed. Saved files are read back both by the loader and through the pdftotext and
 * qpdf_check helpers, so a mistake shared by loader and writer still shows. Tests that touch the
 * disk make their own TempDir and share no state.
 */
#include "pdf_engine/core/document_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/document/page_text.h"
#include "support/hostile_pdfs.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::RawPdf;
using rz::test::simple_pdf;
using rz::test::TempDir;

// Looks at the entries of this one folder and not below it, which suits the save tests because
// they pass the folder that holds the target. A result of 0 after a save, successful or failed,
// means no entry with the temporary suffix was left beside the target.
std::size_t temp_files_in(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().string().ends_with(".quorva.tmp")) ++n;
  }
  return n;
}

// The text comes from a saved copy, not from the loaded document, so a test that calls this also
// proves that the document can be written. The copy has to be read before the temporary folder
// goes out of scope.
std::string first_page_text(PdfDocument& doc) {
  TempDir dir;
  const auto path = dir.file("out.pdf");
  save_document_to_path(doc, path);
  return rz::test::pdftotext(path);
}

TEST(LoadDocument, ReadsAWellFormedFile) {
  auto doc = load_document(simple_pdf(3).bytes());
  EXPECT_EQ(doc.page_count(), 3u);
  EXPECT_EQ(doc.version(), "1.7");
}

TEST(LoadDocument, SkipsJunkBeforeTheHeader) {
  // More junk than the library's own header search tolerates.
  const std::string junk(5000, 'x');
  const auto pdf = simple_pdf(2).text();
  // Offsets in the xref are relative to the header, as for a file with a preamble.
  const std::string file = junk + pdf;
  // The offsets stay as they were before the junk was added, so an object listed at offset 15
  // really stands at 5015. Both pages are found only if the loader counts offsets from the header.
  auto doc = load_document(Bytes(file.begin(), file.end()));
  EXPECT_EQ(doc.page_count(), 2u);
}

TEST(LoadDocument, CutsJunkAfterTheLastEof) {
  auto raw = simple_pdf(2);
  // The added tail has a startxref of its own, and a reader searching backwards from the end of
  // the file meets it first. Its 999999 lies far past the end of this small file, so the pages can
  // be reached only by ignoring what follows the last %%EOF.
  raw.append_raw(std::string(4000, 'j') + "startxref\n999999\n");
  auto doc = load_document(raw.bytes());
  EXPECT_EQ(doc.page_count(), 2u);
}

// A second revision whose cross-reference section points into nowhere.
std::string with_broken_update(rz::test::RawPdf raw, int object, const std::string& body) {
  // The object is appended under a number that already exists, so it replaces the earlier one for
  // a reader that follows the newest revision. The update's own cross-reference section stays in
  // the text; just the pointer to it is replaced. The caller's PDF must already hold a finished
  // revision, with object 1 as its catalog.
  raw.object(object, body);
  raw.end_revision("/Root 1 0 R");
  std::string text = raw.text();
  // Searching from the end picks the update's startxref and leaves the first revision's pointer
  // intact. That lets a loader go back to the older revision, which the fallback test depends on.
  const auto last_xref = text.rfind("startxref\n");
  return text.substr(0, last_xref) + "startxref\n12\n%%EOF\n";
}

TEST(LoadDocument, ABrokenUpdateIsReadWithItsNewestObjectsAsReadersShowIt) {
  // The update's page tree lists two pages (the second held directly in Kids);
  // the revision before it one.
  const std::string text = with_broken_update(
      simple_pdf(1), 2, "<< /Type /Pages /Kids [4 0 R << /Type /Page /Parent 2 0 R >>] /Count 2 >>");
  LoadedFrom from;
  auto doc = load_document(Bytes(text.begin(), text.end()), "", &from);
  // The count tells the two readings apart: the first revision has one page, so 2 can come only
  // from the update's page tree. Since the update's startxref is useless, getting there counts as
  // a repair.
  EXPECT_EQ(doc.page_count(), 2u);
  EXPECT_TRUE(from.repaired);
}

TEST(LoadDocument, FallsBackToTheRevisionBeforeAnUpdateThatRepairCannotRead) {
  // The update's page tree leads to one page and a missing object: the
  // revision before it holds more.
  const std::string text = with_broken_update(simple_pdf(2), 2, "<< /Type /Pages /Kids [4 0 R 99 0 R] /Count 2 >>");
  LoadedFrom from;
  auto doc = load_document(Bytes(text.begin(), text.end()), "", &from);
  EXPECT_EQ(doc.page_count(), 2u);
  // The older revision is read exactly as it stands, so the result is not marked as repaired
  // although the whole input was damaged.
  EXPECT_FALSE(from.repaired);
  // The first %%EOF closes the older revision, and adding 5 takes in the marker itself. The length
  // thus covers that revision to its last character and leaves out every byte of the update.
  EXPECT_EQ(from.length, text.find("%%EOF") + 5);
  EXPECT_NE(first_page_text(doc).find("Page 1"), std::string::npos);
}

TEST(LoadDocument, AStreamWhoseLengthNeedsRecoveringKeepsItsContent) {
  // The first dictionary has no Length at all. The second gives 3, which would cut the content to
  // "BT " and lose the text, so the real end has to be found from the endstream keyword in both
  // cases.
  for (const std::string& dictionary : {std::string("<< >>"), std::string("<< /Length 3 >>")}) {
    SCOPED_TRACE(dictionary);
    RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    // The stream is written out by hand as an object body, so the dictionary reaches the file
    // exactly as the loop gives it.
    pdf.object(4, dictionary + "\nstream\nBT /F1 20 Tf 20 600 Td (Kept words) Tj ET\nendstream");
    pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.end_revision("/Root 1 0 R");
    LoadedFrom from;
    auto doc = load_document(pdf.bytes(), "", &from);
    EXPECT_TRUE(from.repaired);
    EXPECT_NE(first_page_text(doc).find("Kept words"), std::string::npos);
  }
}

// The page's content reads fine, so the exact reading is taken; its image
// and embedded font have lengths that need recovering, and an edit must
// write them as qpdf's own rewrite does, not as null.
TEST(LoadDocument, AnImageAndAFontWhoseLengthNeedsRecoveringSurviveASave) {
  // Four bytes are exactly what the image needs: 2 by 2 pixels, one gray component of 8 bits each.
  // Three of them are not letters or digits, so any treatment of the data as text would show.
  const std::string pixels = "\x10\x80\xf0\x40";
  const std::string font_program = "%!PS-AdobeFont-1.0: Kept\n";
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                "/Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >> >>");
  pdf.stream(4, "", "q 50 0 0 50 0 0 cm /Im1 Do Q");
  // Length 0 claims an empty stream while four bytes follow. A writer that believed it would save
  // an image without pixels.
  pdf.object(5, "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8 /Length 0 >>\nstream\n" + pixels + "\nendstream");
  pdf.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Kept /FontDescriptor 7 0 R >>");
  pdf.object(7, "<< /Type /FontDescriptor /FontName /Kept /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile 8 0 R >>");
  // Length1 describes the font program's first part and is not the stream length, so this
  // dictionary has no Length. The program ends in its own newline with endstream right behind it,
  // which lets the whole stream be compared for equality below.
  pdf.object(8, "<< /Length1 3 /Length2 0 /Length3 0 >>\nstream\n" + font_program + "endstream");
  pdf.end_revision("/Root 1 0 R");
  auto document = load_document(pdf.bytes());
  // The document goes through a save and a second load before anything is checked, because the
  // loss to be caught would happen while writing, not while reading.
  auto again = load_document(save_document_to_bytes(document));
  const auto resources = again.pages().at(0).get("Resources");
  // What stands before "endstream" comes along; the image reads its four bytes.
  EXPECT_TRUE(resources.get("XObject").get("Im1").stream_data().starts_with(pixels));
  EXPECT_EQ(resources.get("Font").get("F1").get("FontDescriptor").get("FontFile").stream_data(), font_program);
}

TEST(LoadDocument, AWellFormedFileIsReadAsItIs) {
  const Bytes bytes = simple_pdf(2).bytes();
  LoadedFrom from;
  auto doc = load_document(bytes, "", &from);
  // These three checks together say that the whole input was taken: no repair, nothing skipped in
  // front and nothing cut at the end. The damaged cases above differ from this in at least one of
  // them.
  EXPECT_FALSE(from.repaired);
  EXPECT_EQ(from.offset, 0u);
  EXPECT_EQ(from.length, bytes.size());
}

TEST(LoadDocument, RefusesEmptyAndGarbageBuffers) {
  // The inputs fail at different depths: no bytes at all, bytes without a header, and a header
  // with an end marker but no objects between them. All three must end in the same kind of error.
  for (const std::string& input :
       {std::string(), std::string("hello world"), std::string("%PDF-1.7\n%%EOF")}) {
    try {
      load_document(Bytes(input.begin(), input.end()));
      // Without this a load that quietly succeeded would pass the test, since the checks on the
      // error stand inside the catch block.
      FAIL() << "loaded: " << input;
    } catch (const EngineError& e) {
      EXPECT_EQ(e.kind(), EngineError::Kind::Pdf);
      EXPECT_TRUE(e.display().starts_with("PDF engine error: ")) << e.display();
    }
  }
}

TEST(LoadDocument, RepairsABrokenCrossReferenceTable) {
  std::string text = simple_pdf(2).text();
  // Shift every object by inserting bytes after the header: all offsets are now wrong.
  text.insert(text.find("1 0 obj") - 1, std::string(37, '\n'));
  auto doc = load_document(Bytes(text.begin(), text.end()));
  EXPECT_EQ(doc.page_count(), 2u);
}

// Damage that other readers get past: the file opens with its page and text.
TEST(LoadDocument, OpensFilesOtherReadersOpen) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"no trailer anywhere", rz::test::pdf_without_trailer("Lost")},
      {"Encrypt an integer", rz::test::pdf_with_encrypt_entry("5", "Lost")},
      {"Encrypt a name", rz::test::pdf_with_encrypt_entry("/None", "Lost")},
      {"Encrypt a reference to an integer", rz::test::pdf_with_encrypt_entry("5 0 R", "Lost")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto document = load_document(bytes);
    EXPECT_EQ(document.page_count(), 1u);
    // A trailer entry named Encrypt that leads to no dictionary does not make the document
    // encrypted. Treating it as encryption would ask for a password that does not exist.
    EXPECT_FALSE(document.encryption().encrypted);
    // Text extraction starts again from the damaged bytes instead of the loaded document, so it
    // has to get past the same damage on its own call.
    const auto texts = extract_page_texts_bytes(bytes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Lost"), std::string::npos);
    TempDir dir;
    const auto path = dir.file("out.pdf");
    save_document_to_path(document, path);
    std::string report;
    EXPECT_TRUE(rz::test::qpdf_check(path, &report)) << report;
    EXPECT_NE(rz::test::pdftotext(path).find("Lost"), std::string::npos);
    auto again = load_document_file(path);
    // The useless entry must be gone from the saved file too, or the next reader would meet the
    // same problem.
    EXPECT_FALSE(again.trailer().has("Encrypt"));
    EXPECT_FALSE(again.trailer().has("NotUsed"));
  }
}

// A catalog whose Pages names a page, a cross-reference table whose entries
// all say offset 0, a catalog the library cannot parse: other readers still
// find the page, and so does the loader.
TEST(LoadDocument, DamagedStructuresShowThePagesOtherReadersShow) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " +
                           std::string(rz::test::kHelveticaResources) + " /Contents 4 0 R >>";
  // The catalog is passed in as raw text while the page tree, page and content stay the same, so a
  // failing case points to the catalog or to the cross-reference table.
  const auto one_page = [&](const std::string& catalog) {
    RawPdf pdf;
    pdf.object(1, catalog);
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, page);
    pdf.stream(4, "", rz::test::shows_text("Found"));
    pdf.end_revision("/Root 1 0 R");
    return pdf.text();
  };
  std::string zeroed = one_page("<< /Type /Catalog /Pages 2 0 R >>");
  // A table entry is ten digits, a space, five digits, a space and a letter. The match starts at
  // the first space, so ten characters back is the start of the offset: "0000000015 00000 n"
  // becomes "0000000000 00000 n". The replacement has the same length, so nothing else in the file
  // moves.
  for (auto at = zeroed.find(" 00000 n"); at != std::string::npos; at = zeroed.find(" 00000 n", at + 1)) {
    zeroed.replace(at - 10, 10, std::string(10, '0'));
  }
  std::string garbled = "<< /Type /Catalog /Pages 2 0 R";
  // A closing parenthesis with no string open is an error inside a dictionary. Forty of them in a
  // row make the catalog more than slightly damaged, while its Pages entry still stands in front
  // of them.
  for (int i = 0; i < 40; ++i) garbled += " )";
  garbled += " >>";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"Pages naming a page", one_page("<< /Type /Catalog /Pages 3 0 R >>")},
      {"every offset 0", zeroed},
      {"an unreadable catalog", one_page(garbled)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    auto document = load_document(Bytes(text.begin(), text.end()));
    ASSERT_EQ(document.page_count(), 1u);
    EXPECT_NE(first_page_text(document).find("Found"), std::string::npos);
  }
}

// Only the attached file is encrypted, and nobody gives its password: the
// pages read and save as usual, the attachment keeps its encrypted bytes and
// the file its encryption dictionary.
TEST(LoadDocument, AttachmentsOnlyEncryptionIsWrittenAsItWas) {
  const Bytes bytes = rz::test::pdf_with_encrypted_attachment_only("Lost");
  auto document = load_document(bytes);
  ASSERT_EQ(document.page_count(), 1u);
  EXPECT_TRUE(document.attachments_only());
  EXPECT_EQ(document.encryption().revision, 4);
  const auto texts = extract_page_texts_bytes(bytes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Lost"), std::string::npos);

  TempDir dir;
  const auto path = dir.file("out.pdf");
  save_document_to_path(document, path);
  const Bytes written = read_whole_file(path);
  // The view points into the bytes read above and makes no copy, so it must not be used after they
  // are gone.
  const std::string_view text(reinterpret_cast<const char*>(written.data()), written.size());
  EXPECT_EQ(text.find("/QvCry"), std::string_view::npos);
  EXPECT_NE(rz::test::pdftotext(path).find("Lost"), std::string::npos);
  auto again = load_document_file(path);
  EXPECT_TRUE(again.attachments_only());
  EXPECT_EQ(again.encryption().revision, 4);
  const PdfObject files = again.catalog().get("Names").get("EmbeddedFiles").get("Names");
  ASSERT_TRUE(files.is_array());
  // A name tree's array alternates names and values, so index 0 is the attachment's name and index
  // 1 its file specification. The embedded stream hangs under EF and F there.
  const PdfObject attachment = files.at(1).get("EF").get("F");
  // The raw bytes are compared, before any decoding or decryption. Together with the missing
  // Filter this shows that the save neither compressed the attachment nor encrypted it a second
  // time.
  EXPECT_EQ(attachment.raw_stream_data(), std::string(32, 'x'));
  EXPECT_FALSE(attachment.has("Filter"));

  // Its encryption can neither go nor change without that password.
  rz::pdf::WriteOptions decrypted;
  decrypted.preserve_encryption = false;
  try {
    save_document_to_bytes(document, decrypted);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.message(), rz::pdf::kAttachmentsLockedMessage);
  }
}

TEST(FindEofMarkers, ListsOffsetsPastEveryMarker) {
  const std::string text = "ab%%EOFcd%%EOF";
  const Bytes bytes(text.begin(), text.end());
  // The text has "ab" at 0 and 1, a marker from 2 to 6, "cd" at 7 and 8 and a marker from 9 to 13.
  // Each result is the offset just behind a marker, 7 and 14, so it can serve directly as the
  // length of a revision.
  EXPECT_EQ(find_eof_markers(bytes), (std::vector<std::size_t>{7, 14}));
  EXPECT_TRUE(find_eof_markers(Bytes{'%', '%'}).empty());
}

TEST(SaveDocument, WritesAFileThatSecondReadersAccept) {
  TempDir dir;
  auto doc = load_document(simple_pdf(2).bytes());
  const auto path = dir.file("out.pdf");
  save_document_to_path(doc, path);
  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(path, &report)) << report;
  EXPECT_NE(rz::test::pdftotext(path).find("Page 2"), std::string::npos);
  EXPECT_EQ(temp_files_in(dir.path()), 0u);
}

TEST(SaveDocument, SameDocumentToPathAndBytesGivesTheSameContent) {
  TempDir dir;
  auto doc = load_document(simple_pdf(2).bytes());
  save_document_to_path(doc, dir.file("a.pdf"));
  // The same document object is saved twice in a row, so the first save must leave it in a state
  // that can be written again. What is compared is the extracted text, not the bytes of the two
  // files.
  const Bytes bytes = save_document_to_bytes(doc);
  auto again = load_document(bytes);
  EXPECT_EQ(again.page_count(), 2u);
  EXPECT_EQ(first_page_text(again), rz::test::pdftotext(dir.file("a.pdf")));
}

TEST(SaveDocument, InputAndOutputMayBeTheSameFile) {
  TempDir dir;
  const auto path = dir.file("same.pdf");
  rz::test::write_file(path, simple_pdf(3).bytes());
  auto doc = load_document_file(path);
  // The output replaces the very file the document was loaded from. Objects still needed from the
  // input must stay readable until the new file is complete, or pages would be lost.
  save_document_to_path(doc, path);
  EXPECT_TRUE(rz::test::qpdf_check(path));
  EXPECT_EQ(load_document_file(path).page_count(), 3u);
}

TEST(SaveDocument, IntoAMissingFolderFailsAndCreatesNothing) {
  TempDir dir;
  auto doc = load_document(simple_pdf().bytes());
  try {
    save_document_to_path(doc, dir.file("missing/out.pdf"));
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Io);
    // Error 2 is the system's "no such file or directory". The save must pass it on and not create
    // the missing folder, which the empty check below confirms.
    EXPECT_NE(e.display().find("(os error 2)"), std::string::npos) << e.display();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SaveDocument, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  if (::geteuid() == 0) {
    // Root ignores permission bits, so make the write fail differently: the
    // target is a folder that rename cannot replace.
    TempDir dir;
    const auto target = dir.file("target.pdf");
    std::filesystem::create_directory(target);
    // A file inside the folder shows that the failed save neither removed nor emptied what stood
    // at the target path.
    rz::test::write_file(target + "/keep", std::string("kept"));
    auto doc = load_document(simple_pdf().bytes());
    EXPECT_THROW(save_document_to_path(doc, target), EngineError);
    EXPECT_EQ(rz::test::as_string(rz::test::read_file(target + "/keep")), "kept");
    EXPECT_EQ(temp_files_in(dir.path()), 0u);
    return;
  }
  TempDir dir;
  const auto target = dir.file("target.pdf");
  rz::test::write_file(target, std::string("original"));
  ::chmod(dir.path().c_str(), 0500);
  auto doc = load_document(simple_pdf().bytes());
  // With mode 0500 no entry can be created in the folder, while an existing file in it could still
  // be overwritten. A save that wrote straight into the target would therefore destroy "original".
  // The mode is set back afterwards so that the folder can be cleaned up.
  EXPECT_THROW(save_document_to_path(doc, target), EngineError);
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(target)), "original");
  EXPECT_EQ(temp_files_in(dir.path()), 0u);
}

// A write error inside the writer (here EFBIG past a file-size limit, as
// ENOSPC on a full disk) surfaces from the writer's own pipeline stack, whose
// destructors finish the output: it must be an error, never the end of the
// program. Each way of writing is tried in a child process under the limit;
// once the limit is lifted, the same document saves.
TEST(SaveDocument, AWriteErrorInsideTheWriterIsAnErrorAndTheDocumentStillSaves) {
  TempDir dir;
  const auto target = dir.file("target.pdf");
  rz::test::write_file(target, std::string("original"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which is the error the writer has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is kept and only the soft one is lowered, because a process without
    // privileges may raise its soft limit again only up to the hard one. The last save depends on
    // that.
    const rlimit small{2048, limit.rlim_max};
    int status = 0;
    auto doc = load_document(simple_pdf(40).bytes());
    rz::pdf::WriteOptions generate;
    generate.object_streams = rz::pdf::WriteOptions::ObjectStreams::Generate;
    rz::pdf::WriteOptions encrypted;
    encrypted.encrypt = rz::pdf::Encryption{"u", "o"};
    const rz::pdf::WriteOptions ways[] = {{}, generate, encrypted};
    // One document serves all the ways of writing, so each attempt also starts from whatever state
    // the failed one before left. Outcomes are collected as bits because failures recorded in a
    // child process do not reach the parent; a wrong error plus a touched target would give 2 + 4
    // = 6.
    for (std::size_t i = 0; i < std::size(ways); ++i) {
      ::setrlimit(RLIMIT_FSIZE, &small);
      try {
        save_document_to_path(doc, target, ways[i]);
        status |= 1;  // saved past the limit
      } catch (const EngineError& e) {
        if (e.display() != "I/O error: File too large (os error 27)") status |= 2;
      }
      if (temp_files_in(dir.path()) != 0 || rz::test::as_string(rz::test::read_file(target)) != "original")
        status |= 4;
    }
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      save_document_to_path(doc, target);
    } catch (const EngineError&) {
      status |= 8;
    }
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended by itself, so this must be checked first.
  // A child brought down while the writer was cleaning up is reported here by its signal.
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved past the limit, 2: another error, 4: target or temporary file "
                                       "touched, 8: no save after the limit";
  EXPECT_TRUE(rz::test::qpdf_check(target));
  EXPECT_EQ(temp_files_in(dir.path()), 0u);
}

TEST(SaveDocument, KeepsThePermissionBitsOfTheTarget) {
  TempDir dir;
  const auto target = dir.file("perm.pdf");
  rz::test::write_file(target, simple_pdf().bytes());
  ::chmod(target.c_str(), 0640);
  auto doc = load_document_file(target);
  save_document_to_path(doc, target);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions. The mode 0640
  // has to be carried over on purpose if the target is replaced by a newly created file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SaveDocument, NeverWritesThroughAPlantedLink) {
  TempDir dir;
  const auto target = dir.file("t.pdf");
  const auto victim = dir.file("victim");
  rz::test::write_file(victim, std::string("victim"));
  // Whatever temporary name a save picks, a link planted at the old fixed name
  // must not be followed.
  std::filesystem::create_symlink(victim, target + ".quorva.tmp");
  auto doc = load_document(simple_pdf().bytes());
  save_document_to_path(doc, target);
  // The count of temporary files is not checked here, since the planted link itself ends in the
  // suffix being counted.
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(victim)), "victim");
  EXPECT_TRUE(rz::test::qpdf_check(target));
}

TEST(CleanTrailer, RemovesCrossReferenceKeys) {
  auto doc = load_document(simple_pdf().bytes());
  // The trailer object is a handle on the document's own trailer: keys set through it are seen by
  // the cleaning, and the removal is seen through it in turn.
  auto trailer = doc.trailer();
  for (const char* key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"}) {
    trailer.set(key, rz::pdf::PdfObject::integer(1));
  }
  // These keys describe one particular cross-reference section and its encoding. Carried into a
  // new file, Prev for example would send readers to an offset that belonged to the old one.
  clean_trailer_before_save(doc);
  for (const char* key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"}) {
    EXPECT_FALSE(trailer.has(key)) << key;
  }
  EXPECT_TRUE(trailer.has("Root"));
}

TEST(EngineError, DisplayTextsCarryTheirPrefixes) {
  EXPECT_EQ(EngineError::io("x").display(), "I/O error: x");
  EXPECT_EQ(EngineError::pdf("x").display(), "PDF engine error: x");
  EXPECT_EQ(EngineError::image("x").display(), "Image processing error: x");
  EXPECT_EQ(EngineError::base64("x").display(), "Base64 decode error: x");
  EXPECT_EQ(EngineError::zip("x").display(), "ZIP/DOCX archive error: x");
  EXPECT_EQ(EngineError::invalid("x").display(), "Invalid operation: x");
  // Given just the number, the error looks up the system's text and appends the number in
  // parentheses. Other tests compare this form, as with error 27 for a file that is too large.
  EXPECT_EQ(EngineError::io_errno(2).display(), "I/O error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace rz::engine
