// Text outside WinAnsi (Cyrillic, Greek, CJK ...) is set in embedded Unicode
// faces that a second reader reads back as typed, on text pages, in the OCR
// layer and in burned marks; text inside WinAnsi is written as before, byte
// for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>

#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/convert/file_to_pdf.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/ocr/ocr_text_layer.h"
#include "support/marks.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using payload::OcrLineBox;
using payload::OcrPageBoxes;

const std::string kRussian = "Съешь же ещё этих мягких французских булок, да выпей чаю.";
const std::string kGreek = "Καλημέρα κόσμε, η γρήγορη καφέ αλεπού.";
const std::string kCjk = "你好世界 こんにちは 안녕하세요";

// One blank A4 page.
Bytes blank_page() {
  test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
  pdf.stream(4, "", "0.9 g 0 0 10 10 re f");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// Reads a PDF back with the second readers: its text (white space runs
// folded to one space, trimmed) and the pdffonts listing.
struct ReadBack {
  std::string text;
  std::string fonts;
};

ReadBack read_back(const Bytes& pdf) {
  test::TempDir dir;
  const std::string path = dir.file("out.pdf");
  test::write_file(path, pdf);
  std::string report;
  EXPECT_TRUE(test::qpdf_check(path, &report)) << report;
  std::string text = std::regex_replace(test::pdftotext(path), std::regex("[\\s\\f]+"), " ");
  text = std::regex_replace(text, std::regex("^ | $"), "");
  return {text, test::run_program({"pdffonts", path}).out};
}

// Every embedded face is a subset TrueType CID font with a ToUnicode map:
// pdffonts's columns "CID TrueType  Identity-H  yes yes yes".
void expect_embedded_subsets(const std::string& fonts, int count) {
  int found = 0;
  std::istringstream lines(fonts);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CID TrueType") == std::string::npos) continue;
    ++found;
    EXPECT_TRUE(std::regex_search(line, std::regex("^[A-Z]{6}\\+"))) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex("Identity-H\\s+yes\\s+yes\\s+yes"))) << line;
  }
  EXPECT_EQ(found, count) << fonts;
}

// A digest of the bytes with the file identifier left out: the writer makes
// a new one for every save.
std::uint64_t fnv(const Bytes& bytes) {
  const std::string text = std::regex_replace(test::as_string(bytes), std::regex("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"), "");
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char byte : text) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 1099511628211ULL;
  return hash;
}

TEST(UnicodeText, LatinOutputsAreByteForByteAsBefore) {
  // Digests of what these calls wrote before the Unicode faces existed.
  const std::string latin = "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC 5 \xE2\x80\x94 \"quoted\" (x) \\ \xC5\x93uvre";
  const Bytes pages = build_text_pages_pdf({latin + "\n" + latin + " and more words to wrap the line " + latin});
  const Bytes ocr = add_ocr_text_layer(blank_page(), {OcrPageBoxes{1, {OcrLineBox{latin, 0.1f, 0.1f, 0.5f, 0.03f}}}});
  auto text = test::text_mark("text", 0.1f, 0.5f, 0.4f, 0.1f, latin);
  text.bold = true;
  text.italic = true;
  auto field = test::text_mark("textfield", 0.1f, 0.7f, 0.8f, 0.04f, latin);
  const Bytes burned = burn_annotations(blank_page(), {text, field});
  // A character no face holds keeps the standard font's "?".
  const Bytes unknown = build_text_pages_pdf({"private \xEE\x80\x80 use"});
  EXPECT_EQ(fnv(pages), 2645439079901800831u);
  EXPECT_EQ(fnv(ocr), 12707168172590535630u);
  EXPECT_EQ(fnv(burned), 13727177674072763068u);
  EXPECT_EQ(fnv(unknown), 4902902618326388339u);
}

TEST(UnicodeText, TextPagesOfAnyScriptReadBackAsTyped) {
  const std::string text = "Latin line\n" + kRussian + "\n" + kGreek + "\n" + kCjk + "\nLatin again";
  const ReadBack back = read_back(build_text_pages_pdf({text}));
  EXPECT_EQ(back.text, "Latin line " + kRussian + " " + kGreek + " " + kCjk + " Latin again");
  // DejaVu Sans for the alphabets, the fallback face for the CJK characters.
  expect_embedded_subsets(back.fonts, 2);
  EXPECT_NE(back.fonts.find("Helvetica"), std::string::npos);
}

// Arabic lines are drawn joined and from the right; poppler reads them back in
// reading order (in the joined forms, between direction marks).
TEST(UnicodeText, ArabicTextPagesReadBackInReadingOrder) {
  std::string text = read_back(build_text_pages_pdf({"Latin line\nسلام عليكم\nصفحة 2"})).text;
  for (const std::string mark : {"\u202A", "\u202B", "\u202C"}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
  }
  EXPECT_EQ(text, "Latin line \uFEB3\uFEFC\uFEE1 \uFECB\uFEE0\uFEF4\uFEDC\uFEE2 \uFEBB\uFED4\uFEA4\uFE94 2");
}

// Poppler reads right-to-left lines back between direction marks; they are
// left out to compare the letters.
std::string without_direction_marks(std::string text) {
  for (const std::string mark : {"\u202A", "\u202B", "\u202C"}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
  }
  return text;
}

// "مرحبا بالعالم 123" and "שלום עולם" as typed, and the Arabic as read back:
// the joined forms, in reading order.
const std::string kArabic = "مرحبا بالعالم 123";
const std::string kHebrew = "שלום עולם";
const std::string kArabicJoined = "\uFEE3\uFEAE\uFEA3\uFE92\uFE8E \uFE91\uFE8E\uFEDF\uFECC\uFE8E\uFEDF\uFEE2 123";

TEST(UnicodeText, ArabicAndHebrewMarksAndOcrLinesReadBackInReadingOrder) {
  struct Case {
    std::string kind;
    std::string text;
    std::string read;
    bool bold_italic_serif = false;
    float width = 0.9f;
  };
  const std::string both = kArabic + "\n" + kHebrew;
  const std::string both_read = kArabicJoined + " " + kHebrew;
  const Case cases[] = {
      {"note", both, both_read},
      // Wrapped: the words read first stay on the first line.
      {"text", kArabic, kArabicJoined, false, 0.1f},
      {"textfield", kArabic, kArabicJoined},
      {"text", both, both_read},
      {"text", both, both_read, true},
      {"stamp", kHebrew, kHebrew},
      {"stamp", kArabic, kArabicJoined},
      {"date", kArabic, kArabicJoined},
      {"redact", kHebrew, kHebrew},
  };
  for (const Case& c : cases) {
    auto mark = test::text_mark(c.kind, 0.05f, 0.1f, c.width, c.kind == "text" || c.kind == "note" ? 0.2f : 0.05f, c.text);
    if (c.bold_italic_serif) {
      mark.bold = true;
      mark.italic = true;
      mark.font_family = "Georgia";
    }
    EXPECT_EQ(without_direction_marks(read_back(burn_annotations(blank_page(), {mark})).text), c.read)
        << c.kind << " " << c.text;
  }
  const Bytes ocr = add_ocr_text_layer(blank_page(), {OcrPageBoxes{1, {OcrLineBox{kArabic, 0.05f, 0.1f, 0.9f, 0.02f},
                                                                       OcrLineBox{kHebrew, 0.05f, 0.2f, 0.5f, 0.02f}}}});
  EXPECT_EQ(without_direction_marks(read_back(ocr).text), both_read);
}

TEST(UnicodeText, TheEmbeddedFaceIsCutToTheCharactersDrawn) {
  const Bytes pdf = build_text_pages_pdf({kRussian});
  PdfDocument document = load_document_bytes(pdf);
  const auto fonts = document.pages()[0].get("Resources").get("Font");
  const auto type0 = fonts.get("QuorvaU_DejaVuSans");
  ASSERT_TRUE(type0.is_dictionary());
  const auto program = type0.get("DescendantFonts").at(0).get("FontDescriptor").get("FontFile2");
  // DejaVu Sans is 740 KiB whole; a line of Cyrillic needs a few dozen glyphs.
  EXPECT_LT(program.stream_data().size(), 60'000u);
  EXPECT_GT(program.stream_data().size(), 1'000u);
  // Long lines wrap by the embedded face's own widths and stay on the page.
  std::string paragraph;
  for (int i = 0; i < 12; ++i) paragraph += kRussian + " ";
  test::TempDir dir;
  test::write_file(dir.file("long.pdf"), build_text_pages_pdf({paragraph}));
  const auto bbox = test::run_program({"pdftotext", "-bbox", dir.file("long.pdf"), "-"}).out;
  int words = 0;
  for (std::size_t at = bbox.find("xMax=\""); at != std::string::npos; at = bbox.find("xMax=\"", at + 1), ++words) {
    EXPECT_LE(std::strtod(bbox.c_str() + at + 6, nullptr), 595 - 45 + 0.5);
  }
  EXPECT_EQ(words, 12 * 10);
}

TEST(UnicodeText, Utf16TextFileInRussianConvertsAsTyped) {
  std::string bytes = "\xFF\xFE";  // UTF-16, little end first
  for (const char16_t unit : u"Привет, мир!\r\nВторая строка — ёлка.\r\n") {
    if (unit == 0) break;
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  test::TempDir dir, work;
  test::write_file(dir.file("russian.txt"), bytes);
  const ConversionResult result = convert_file_to_pdf(dir.file("russian.txt"), work.path().string(), 0);
  EXPECT_EQ(read_back(test::read_file(result.pdf_path)).text, "Привет, мир! Вторая строка — ёлка.");
}

TEST(UnicodeText, OcrLayerWithCyrillicReadsBackAndLatinLinesKeepHelvetica) {
  const Bytes pdf = add_ocr_text_layer(
      blank_page(), {OcrPageBoxes{1, {OcrLineBox{kRussian, 0.05f, 0.1f, 0.9f, 0.02f},
                                      OcrLineBox{"Plain English", 0.05f, 0.2f, 0.3f, 0.02f}}}});
  const ReadBack back = read_back(pdf);
  EXPECT_EQ(back.text, kRussian + " Plain English");
  expect_embedded_subsets(back.fonts, 1);
  PdfDocument document = load_document_bytes(pdf);
  const auto fonts = document.pages()[0].get("Resources").get("Font");
  EXPECT_TRUE(fonts.has("QuorvaF1"));
  EXPECT_TRUE(fonts.has("QuorvaU_DejaVuSans"));
}

TEST(UnicodeText, BurnedNotesFieldsAndTextInGreekReadBack) {
  auto note = test::text_mark("note", 0.1f, 0.1f, 0.3f, 0.1f, kGreek);
  auto field = test::text_mark("textfield", 0.1f, 0.3f, 0.8f, 0.04f, kRussian);
  auto text = test::text_mark("text", 0.1f, 0.5f, 0.8f, 0.1f, "Ελληνικά " + kCjk);
  text.bold = true;
  text.italic = true;
  text.font_family = "Georgia";
  auto stamp = test::text_mark("stamp", 0.1f, 0.7f, 0.4f, 0.06f, "έγκριση");
  auto date = test::text_mark("date", 0.6f, 0.7f, 0.3f, 0.03f, "1 мая 2024");
  auto redact = test::text_mark("redact", 0.1f, 0.8f, 0.4f, 0.04f, "ΑΠΟΡΡΗΤΟ");
  const Bytes once = burn_annotations(blank_page(), {note, field, text, stamp, date, redact});
  const ReadBack back = read_back(once);
  // Stamps are upper-cased; dates and redaction labels drawn as given.
  for (const char* label : {"ΈΓΚΡΙΣΗ", "1 мая 2024", "ΑΠΟΡΡΗΤΟ"}) {
    EXPECT_NE(back.text.find(label), std::string::npos) << label << " in " << back.text;
  }
  for (const std::string& typed : {kGreek, kRussian, "Ελληνικά " + kCjk}) {
    // Wrapped lines come back with a space where they broke.
    for (const std::string& word : {typed.substr(0, typed.find(' ')), typed.substr(typed.rfind(' ') + 1)}) {
      EXPECT_NE(back.text.find(word), std::string::npos) << word << " in " << back.text;
    }
  }
  EXPECT_NE(back.text.find(kGreek.substr(0, kGreek.find(','))), std::string::npos);
  // Sans for the note, the field, the date and the label, bold serif for the
  // text, the fallback for its CJK, bold sans for the stamp.
  expect_embedded_subsets(back.fonts, 4);
  EXPECT_NE(back.fonts.find("DejaVuSerif-Bold"), std::string::npos);

  // A second burn on the same page draws other letters: it embeds a face of
  // its own under a new name, and the first one's text still reads back.
  const Bytes twice = burn_annotations(once, {test::text_mark("note", 0.5f, 0.7f, 0.3f, 0.1f, "Ψυχή ωραία ξένη")});
  EXPECT_NE(read_back(twice).text.find("Ψυχή ωραία ξένη"), std::string::npos);
  EXPECT_NE(read_back(twice).text.find(kGreek.substr(0, kGreek.find(','))), std::string::npos);
  PdfDocument document = load_document_bytes(twice);
  const auto fonts = document.pages()[0].get("Resources").get("Font");
  EXPECT_TRUE(fonts.has("QuorvaU_DejaVuSans"));
  EXPECT_TRUE(fonts.has("QuorvaU_DejaVuSans_2"));
}

}  // namespace
}  // namespace rz::engine
