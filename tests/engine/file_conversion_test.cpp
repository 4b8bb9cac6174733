// Converting and combining files when LibreOffice and Chromium are absent (or
// hang): every kind takes its own route, noise is refused instead of becoming
// a PDF of raw bytes, and nothing is left in the temporary directory.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/convert/combine.h"
#include "pdf_engine/convert/file_to_pdf.h"
#include "pdf_engine/convert/pdf_to_docx.h"
#include "pdf_engine/image/encode.h"
#include "support/engine_errors.h"
#include "support/pdf_json.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/tools.h"
#include "support/zip_fixture.h"

namespace rz::engine {
namespace {

namespace fs = std::filesystem;
using rz::test::engine_error_of;
using rz::test::ScopedEnv;
using rz::test::TempDir;

// The engine runs with a PATH that holds no program at all; our own checks
// (qpdf, pdftotext) keep the real one.
template <typename F>
auto without_programs(const TempDir& dir, F&& call) {
  // The folder may already exist, so one test can call this repeatedly with the same directory.
  // The old PATH comes back when the function returns, after the call's result has been made.
  const std::string empty = dir.file("empty-bin");
  fs::create_directories(empty);
  ScopedEnv path("PATH", empty);
  return call();
}

// The sequence depends on the seed alone, so a failing case fails the same way on each run. Each
// step takes bits 16 to 23 of the state as the next byte. The length must be at least 1 because
// the first byte is overwritten at the end.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (auto& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>((seed >> 16) & 0xFF);
  }
  out[0] = '\x01';  // never starts like anything known
  return out;
}

std::string png_bytes() {
  // Four by four pixels of three bytes each make 48 bytes, all 90: a plain gray picture that
  // carries no text into the PDF.
  DecodedImage image{4, 4, PixelLayout::Rgb, std::vector<std::uint8_t>(4 * 4 * 3, 90)};
  const Bytes png = encode_png(image);
  return std::string(png.begin(), png.end());
}

// Each string becomes a page of its own as long as it is short, so the tests can count pages from
// the list they pass.
std::string pdf_bytes(const std::vector<std::string>& pages) {
  const Bytes pdf = build_text_pages_pdf(pages);
  return std::string(pdf.begin(), pdf.end());
}

// Writes one input file: a ZIP for zip members, else the bytes given.
struct Input {
  std::string name;
  std::string bytes;
  // Empty by default, so a plain file can be written as just a name and its bytes. A filled list
  // takes precedence over the bytes, which those cases leave empty.
  rz::test::ZipMembers zip = {};
};

std::string write_input(const TempDir& dir, const Input& input) {
  const std::string path = dir.file(input.name);
  if (!input.zip.empty()) {
    rz::test::write_zip(path, input.zip);
  } else {
    rz::test::write_file(path, input.bytes);
  }
  return path;
}

class FileConversion : public ::testing::Test {
 protected:
  rz::test::WatchedTmpdir watched_;
  // Refers to the directory owned by the member above, so it has to be declared after it: members
  // are initialised in the order of their declaration.
  const TempDir& dir_ = watched_.dir();
};

TEST_F(FileConversion, EachKindTakesItsOwnRoute) {
  struct Case {
    Input input;
    std::string text;  // what pdftotext finds in the result
  };
  // The names matter as much as the contents: an extension in capitals, one that is missing, and
  // formats that are archives, markup or plain text. In the last case the byte E9 alone is not
  // valid UTF-8, and a question mark takes its place while the rest of the line survives.
  const Case cases[] = {
      {{"Report.DOCX", "", rz::test::docx_members({"Quarterly figures", "Second paragraph"})},
       "Quarterly figures\nSecond paragraph"},
      {{"deck.pptx", "", {{"ppt/slides/slide1.xml", "<a:p><a:t>Slide words</a:t></a:p>"}}}, "Slide words"},
      {{"page.htm", "<html><body><p>Hello &amp; bye</p><div>Next</div></body></html>"}, "Hello & bye\nNext"},
      {{"data.csv", "name,value\nalpha,1\n"}, "name,value\nalpha,1"},
      {{"notes.md", "# Title\n\nBody text\n"}, "# Title\nBody text"},
      {{"README", "no extension here"}, "no extension here"},
      // Its text, not its markup.
      {{"letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\'e9 RTF\\par Next}"},
       "Hello \xC3\xA9 RTF\nNext"},
      {{"latin.txt", "caf\xE9 ok"}, "caf? ok"},
  };
  std::uint32_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.name);
    const std::string input = write_input(dir_, c.input);
    TempDir work;
    const ConversionResult r =
        without_programs(dir_, [&] { return convert_file_to_pdf(input, work.path().string(), index); });
    // Each input in a folder of its own, named after it.
    const std::string stem = fs::path(c.input.name).stem().string();
    // The index names the subfolder and the stem names the file, so page.htm, third in the list,
    // gives "2/page.pdf". Two inputs with the same stem therefore cannot overwrite each other's
    // result.
    EXPECT_EQ(r.pdf_path, work.file(std::to_string(index) + "/" + stem + ".pdf"));
    EXPECT_TRUE(r.created);
    EXPECT_TRUE(rz::test::qpdf_check(r.pdf_path));
    const std::string text = rz::test::pdftotext(r.pdf_path);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    // None of the inputs has a backslash in its visible text. One in the result would mean that
    // RTF control words were drawn as if they were words of the letter.
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    ++index;
  }

  // A PDF is used where it lies; nothing is made for it.
  TempDir work;
  const std::string pdf = write_input(dir_, {"a.PDF", pdf_bytes({"one"})});
  const ConversionResult same = convert_file_to_pdf(pdf, work.path().string(), 0);
  EXPECT_EQ(same.pdf_path, pdf);
  // Tells the caller that the path is the user's own file and not a result made in the working
  // folder.
  EXPECT_FALSE(same.created);
  EXPECT_TRUE(fs::is_empty(work.path()));

  const std::string png = write_input(dir_, {"pic.png", png_bytes()});
  const ConversionResult picture = convert_file_to_pdf(png, work.path().string(), 1);
  EXPECT_EQ(picture.pdf_path, work.file("1/pic.pdf"));
  EXPECT_NE(rz::test::pdfinfo(picture.pdf_path).find("Pages:           1"), std::string::npos);
}

TEST_F(FileConversion, AByteOrderMarkSaysHowTextIsStoredAndIsNotDrawn) {
  const auto utf16 = [](const std::u16string& text, bool big_endian) {
    std::string bytes;
    // The mark U+FEFF is put in front and split like any other unit, giving FE FF in big-endian
    // order and FF FE in little-endian. The letter H, 0048, becomes 00 48 or 48 00 in the same
    // way.
    for (const char16_t unit : u'\uFEFF' + text) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const Input inputs[] = {
      {"utf8.txt", "\xEF\xBB\xBFHello caf\xC3\xA9\nline two\n"},
      {"little.txt", utf16(u"Hello caf\u00E9\r\nline two\r\n", false)},
      {"big.txt", utf16(u"Hello caf\u00E9\nline two", true)},
      {"page.html", "\xEF\xBB\xBF<p>Hello caf\xC3\xA9</p><p>line two</p>"},
  };
  std::uint32_t index = 0;
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::string path = write_input(dir_, input);
    TempDir work;
    const ConversionResult r =
        without_programs(dir_, [&] { return convert_file_to_pdf(path, work.path().string(), index++); });
    std::string text = rz::test::pdftotext(r.pdf_path);
    // Removes the line ends and the form feed that pdftotext puts after a page. If nothing else is
    // there, the search returns npos, adding 1 wraps to 0 and the text becomes empty, which the
    // comparison then reports.
    text.erase(text.find_last_not_of(" \n\f") + 1);
    // The whole text is compared instead of searched, so a mark drawn as a character at the front
    // would fail. It also shows that the Windows line ends and the HTML paragraphs give the same
    // two lines.
    EXPECT_EQ(text, "Hello caf\xC3\xA9\nline two");
  }
}

TEST_F(FileConversion, FilesThatAreNotWhatTheirNameSaysAreRefused) {
  struct Case {
    Input input;
    std::string error;
  };
  const std::string not_valid = "Invalid operation: The file is not a valid ";
  // A compound file is judged by its streams together with its name. WordDocument under .doc needs
  // LibreOffice, the same stream under .docx is no ZIP archive, and EncryptedPackage means a
  // password. Contents with a zero byte are given with an explicit length, 3 + 1 + 4 = 8 for the
  // HTML case, since the literal would otherwise end at the zero.
  const Case cases[] = {
      {{"random.doc", random_bytes(4096, 1)}, not_valid + ".doc file"},
      {{"random.docx", random_bytes(4096, 2)}, not_valid + ".docx file"},
      {{"random.xlsx", ""}, not_valid + ".xlsx file"},
      {{"memo.rtf", "Dear reader"}, not_valid + ".rtf file"},
      // Only LibreOffice reads the old binary formats.
      {{"ole.doc", rz::test::compound_file({"WordDocument"})},
       "Invalid operation: LibreOffice (soffice) was not found; it is needed for .doc files"},
      {{"sheet.xls", "<table><tr><td>1</td></tr></table>"},
       "Invalid operation: LibreOffice (soffice) was not found; it is needed for .xls files"},
      {{"locked.docx", rz::test::compound_file({"EncryptionInfo", "EncryptedPackage"})},
       "Invalid operation: The file is password-protected; remove its password and try again"},
      {{"renamed.docx", rz::test::compound_file({"WordDocument"})}, "ZIP/DOCX archive error: Not a zip archive"},
      {{"book.odt", "", {{"mimetype", "application/vnd.oasis.opendocument.text"}}},
       "Invalid operation: Unsupported file type '.odt': the file is not plain text"},
      {{"blob", std::string("abc\0def", 7)}, "Invalid operation: Unsupported file type: the file is not plain text"},
      {{"page.html", std::string("<p>\0</p>", 8)},
       "Invalid operation: Unsupported file type '.html': the file is not plain text"},
  };
  std::uint32_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.name);
    const std::string input = write_input(dir_, c.input);
    TempDir work;
    EXPECT_EQ(without_programs(dir_,
                               [&] {
                                 return engine_error_of(
                                     [&] { convert_file_to_pdf(input, work.path().string(), index++); });
                               }),
              c.error);
  }

  TempDir work;
  // The stream is closed by its own block before the file is resized, so the one byte is on disk
  // by then and cannot be written later.
  const std::string huge = dir_.file("huge.txt");
  { std::ofstream(huge) << "x"; }
  // The shift gives 134217728 bytes, and one more makes 134217729.
  fs::resize_file(huge, (std::uint64_t{128} << 20) + 1);  // sparse: costs nothing
  EXPECT_EQ(engine_error_of([&] { convert_file_to_pdf(huge, work.path().string(), 0); }),
            "Invalid operation: The file is too large to convert as text");
  // Each name leads to another route, and all of them must report the missing file as such instead
  // of calling it invalid or unsupported. The index goes on counting from the cases above, so
  // folder 0 of the huge file is not used again.
  for (const char* name : {"missing.docx", "missing.html", "missing.txt", "missing.png"}) {
    EXPECT_NE(engine_error_of([&] { convert_file_to_pdf(dir_.file(name), work.path().string(), 1 + index++); })
                  .find("No such file or directory"),
              std::string::npos)
        << name;
  }
}

TEST_F(FileConversion, CombineKeepsListOrderAndNamesEachInputInTheOutline) {
  const std::vector<Input> inputs = {
      {"three.pdf", pdf_bytes({"Alpha one", "Alpha two", "Alpha three"})},
      {"report.docx", "", rz::test::docx_members({"Word body text"})},
      {"report.xlsx", "", rz::test::xlsx_members({"Sheet cell text"})},
      {"pic.png", png_bytes()},
      {"notes.txt", "Plain notes text\n"},
  };
  std::vector<std::string> paths;
  for (const Input& input : inputs) paths.push_back(write_input(dir_, input));
  const std::string out = dir_.file("combined.pdf");

  // Three pages come from the PDF and one from each of the other four inputs, 3 + 4 = 7.
  EXPECT_EQ(without_programs(dir_, [&] { return combine_files_to_pdf(paths, out); }), 7u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  const std::string text = rz::test::pdftotext(out);
  std::size_t at = 0;
  for (const char* part : {"Alpha one", "Alpha three", "Word body text", "Sheet cell text", "Plain notes text"}) {
    // The search goes on from the last match, so a part that stands too early in the text is not
    // found. The picture has no text; its place is checked through the outline below.
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " in order in:\n" << text;
    at = found;
  }
  // Each entry points to the first page of its input: the PDF fills pages 1 to 3, so the next
  // starts at 4, and the single pages follow at 5, 6 and 7. Both reports have the same title, as
  // the extension is dropped, and still keep separate entries.
  EXPECT_EQ(rz::test::PdfJson(out).outline(),
            (std::vector<std::pair<std::string, int>>{
                {"three", 1}, {"report", 4}, {"report", 5}, {"pic", 6}, {"notes", 7}}));
  EXPECT_TRUE(watched_.tmp_empty());
}

TEST_F(FileConversion, CombineFailsOnTheFirstBadInputAndLeavesTheOutputAlone) {
  const std::string out = dir_.file("combined.pdf");
  rz::test::write_file(out, std::string("previous result"));
  const std::string good = write_input(dir_, {"a.txt", "first"});
  const std::string later = write_input(dir_, {"c.txt", "third"});
  struct Case {
    Input bad;
    std::string reason;
  };
  const Case cases[] = {
      {{"b.doc", random_bytes(512, 3)}, "Invalid operation: The file is not a valid .doc file"},
      {{"b.docx", random_bytes(512, 4)}, "Invalid operation: The file is not a valid .docx file"},
      {{"b.odt", "", {{"content.xml", "<office/>"}}},
       "Invalid operation: Unsupported file type '.odt': the file is not plain text"},
      {{"b locked.docx", rz::test::compound_file({"EncryptionInfo"})},
       "Invalid operation: The file is password-protected; remove its password and try again"},
      {{"b.pdf", "%PDF-1.4 broken"}, ""},  // the merge's own error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.name);
    // The bad input stands between two good ones, so work has already been done when it fails. The
    // earlier result must still be intact and the temporary files of the first input must be gone.
    const std::string bad = write_input(dir_, c.bad);
    const std::string error =
        without_programs(dir_, [&] { return engine_error_of([&] { combine_files_to_pdf({good, bad, later}, out); }); });
    // A PDF goes to the merge without being converted, so its error has no "Failed to convert" in
    // front and just the prefix is compared.
    if (c.reason.empty()) {
      EXPECT_TRUE(error.starts_with("PDF engine error: ")) << error;
    } else {
      EXPECT_EQ(error, "Invalid operation: Failed to convert '" + c.bad.name + "': " + c.reason);
    }
    EXPECT_EQ(rz::test::as_string(rz::test::read_file(out)), "previous result");
    EXPECT_TRUE(watched_.tmp_empty());
  }
  // An empty list is refused before anything is written, with a message of its own because there
  // is no file to name.
  EXPECT_EQ(engine_error_of([&] { combine_files_to_pdf({}, out); }),
            "Invalid operation: Please select at least 1 file to convert or combine into PDF");
  EXPECT_TRUE(watched_.tmp_empty());
}

TEST_F(FileConversion, PdfToDocxWithoutLibreOfficeIsFalseAndKeepsTheTarget) {
  const std::string out = dir_.file("out.docx");
  rz::test::write_file(out, std::string("earlier document"));
  const Bytes pdf = build_text_pages_pdf({"page"});
  // A missing LibreOffice is an answer and not an error: the caller gets false and may take
  // another way to make the document. The target must not have been opened for writing by then.
  EXPECT_FALSE(without_programs(dir_, [&] { return pdf_bytes_to_docx_via_office(pdf, out); }));
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(out)), "earlier document");
  EXPECT_TRUE(watched_.tmp_empty());
  // A working folder that cannot be made is an error, not a false.
  ScopedEnv nowhere("TMPDIR", dir_.file("no/such/folder"));
  EXPECT_EQ(engine_error_of([&] { pdf_bytes_to_docx_via_office(pdf, out); }),
            "I/O error: No such file or directory (os error 2)");
}

// A LibreOffice that never finishes and starts a child of its own, ignoring
// SIGTERM: its whole group is stopped at the deadline and the next route (or
// the deadline's message) follows.
TEST_F(FileConversion, LibreOfficePastItsDeadlineIsStoppedWithEverythingItStarted) {
  const std::string bin = dir_.file("standin-bin");
  fs::create_directories(bin);
  const std::string pids = dir_.file("pids");
  // An ignored signal stays ignored in the processes a shell starts, so the sleep survives SIGTERM
  // as well and both have to be killed outright. The script notes its own id and then that of the
  // sleep, appending, so the ids of all the runs collect in one file.
  rz::test::write_file(bin + "/soffice", std::string("#!/bin/sh\ntrap '' TERM\necho $$ >> \"$RZ_STANDIN_PIDS\"\n"
                                                     "sleep 1000 &\necho $! >> \"$RZ_STANDIN_PIDS\"\nwait\n"));
  ::chmod((bin + "/soffice").c_str(), 0755);
  ScopedEnv marks("RZ_STANDIN_PIDS", pids);
  // Outside the sandbox: inside it the stand-in could not write its process
  // ids where the test reads them (the sandbox's own deadline case is in
  // tests/platform).
  ScopedEnv no_sandbox("ROVOZIROV_SANDBOX", "off");
  ScopedEnv timeout("ROVOZIROV_CHILD_TIMEOUT_S", "3");
  // The script needs the system folders to find sleep. Its own folder comes first, so this soffice
  // is chosen over an installed one.
  ScopedEnv path("PATH", bin + ":/usr/bin:/bin");

  // Whatever the kind, the deadline is the answer: no page of fallback text
  // stands in for a document LibreOffice did not finish.
  const std::string out = dir_.file("combined.pdf");
  const Input inputs[] = {{"report.docx", "", rz::test::docx_members({"Fallback words"})},
                          {"old.doc", rz::test::compound_file({"WordDocument"})},
                          {"letter.rtf", "{\\rtf1 Fallback words}"}};
  for (const Input& input : inputs) {
    const std::string path = write_input(dir_, input);
    const auto start = std::chrono::steady_clock::now();
    // The outer part names the input and the inner part is the conversion's own error, with its
    // prefix kept. The 3 is the number set in the environment above.
    EXPECT_EQ(engine_error_of([&] { combine_files_to_pdf({path}, out); }),
              "Invalid operation: Failed to convert '" + input.name +
                  "': Invalid operation: LibreOffice did not finish within 3 seconds");
    // The sleep would last 1000 seconds, so waiting for the child to end by itself is far outside
    // this bound. Ten seconds leave room for the three of the deadline and for the stopping.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(out));
  }

  std::ifstream list(pids);
  int count = 0;
  // The loop ends when no further number can be read, and the count goes up once for each id.
  for (pid_t pid; list >> pid; ++count) {
    EXPECT_FALSE(rz::test::process_running(pid)) << "process " << pid << " still runs";
  }
  // Without this count the loop above would also pass on an empty list, that is, if the script had
  // not run at all.
  EXPECT_EQ(count, 6);  // three stand-ins and their three children
  EXPECT_TRUE(watched_.tmp_empty());
}

// A pipe where a file should be answers at once, whatever route its name
// chooses: no reader and no program waits for a writer that never comes.
TEST_F(FileConversion, APipeIsRefusedAtOnceOnEveryRoute) {
  const std::string out = dir_.file("combined.pdf");
  for (const char* name : {"in.pdf", "in.png", "in.docx", "in.xlsx", "in.doc", "in.rtf", "in.html", "in.txt", "in"}) {
    SCOPED_TRACE(name);
    const std::string fifo = dir_.file(name);
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // so here, which means the kind of file has to be checked before any ordinary open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = engine_error_of([&] { combine_files_to_pdf({fifo}, out); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Searched for instead of compared, because an input that has to be converted carries the
    // "Failed to convert" text in front while a PDF goes straight to the merge.
    EXPECT_NE(error.find("I/O error: Not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(fifo);
  }
  EXPECT_TRUE(watched_.tmp_empty());
}

}  // namespace
}  // namespace rz::engine
