/*
 * Lays out plain text as lines and pages, either as page texts for the caller or as a finished
 * PDF. Both routes split and wrap the text the same way, but group the lines by different limits.
 * For the PDF, each page's content is written first, which also records the Unicode faces it used,
 * and the page's font resources are then made from that record. The Helvetica font object and the
 * embedded faces are shared by the pages.
 */
#include "pdf_engine/compose/text_pages.h"

#include <set>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/arabic_order.h"
#include "pdf_engine/core/embedded_fonts.h"
#include "pdf_engine/core/line_wrap.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

// Lines are set from x 45 and keep the same margin on the right of the A4 page.
constexpr double kFontSize = 11;
constexpr double kLineWidth = 595 - 2 * 45;
constexpr std::size_t kPageTextLines = 48;
constexpr std::size_t kPdfPageLines = 52;

bool blank(std::string_view line) {
  return trim_unicode_white_space(line).empty();
}

// The page text's content: "BT /F1 11 Tf 14 TL 45 795 Td (first) Tj T* (next) Tj ... ET\n". A line
// holding characters WinAnsi lacks is shown from the Unicode faces instead,
// and the next line in Helvetica selects F1 again; `faces` collects the faces
// the page draws from.
std::string page_content(const std::vector<std::string>& lines, std::size_t begin, std::size_t end,
                         EmbeddedFonts& fonts, std::set<UnicodeFace>& faces) {
  std::string content = "BT /F1 11 Tf 14 TL 45 795 Td ";
  bool helvetica = true;
  for (std::size_t i = begin; i < end; ++i) {
    // The first Td already places the first line, so only later lines move down. A blank line
    // still takes its T* and keeps its height.
    if (i != begin) content += "T* ";
    if (needs_unicode_font(lines[i], UnicodeFace::Sans)) {
      // Text is drawn from left to right, so a line with right-to-left characters is put into
      // drawing order first.
      const std::string drawn = has_right_to_left(lines[i]) ? arabic_drawn_order(lines[i]) : lines[i];
      // The callback notes each face as it is used; a face missing from that set would be named in
      // the content but absent from the page's resources.
      content += show_unicode_text(fonts, UnicodeFace::Sans, drawn, "11", [&](UnicodeFace face) {
        faces.insert(face);
        return embedded_font_name(face);
      });
      helvetica = false;
      continue;
    }
    if (!helvetica) content += "/F1 11 Tf ";
    helvetica = true;
    content += '(';
    content += encode_pdf_text(lines[i]);
    content += ") Tj ";
  }
  content += "ET\n";
  return content;
}

}  // namespace

std::vector<std::string> wrap_line(std::string_view line) {
  std::vector<std::string> lines =
      fill_lines(split_words(line), text_measure("Helvetica", kFontSize, line), kLineWidth, true);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::vector<std::string> wrapped_text_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // next differs from end only when a line feed was found, so a carriage return at the very end
    // of the text stays. For "a\r\nb\n" the lines are "a" and "b", and the loop then stops at the
    // end of the text.
    if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (blank(line)) {
      out.emplace_back();
    } else {
      for (std::string& wrapped : wrap_line(line)) out.push_back(std::move(wrapped));
    }
    start = next;
  }
  return out;
}

std::vector<std::string> chunk_lines(const std::vector<std::string>& lines, std::size_t group_size) {
  std::vector<std::string> groups;
  // A group size of 0 would never advance the loop below.
  if (group_size == 0) return groups;
  // For example, 100 lines in groups of 48 give groups of 48, 48 and 4.
  for (std::size_t begin = 0; begin < lines.size(); begin += group_size) {
    std::string group;
    const std::size_t end = std::min(lines.size(), begin + group_size);
    for (std::size_t i = begin; i < end; ++i) {
      if (i != begin) group += '\n';
      group += lines[i];
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<std::string> paginate_text(std::string_view text) {
  const std::vector<std::string> lines = wrapped_text_lines(text);
  if (lines.empty()) return {std::string{}};
  return chunk_lines(lines, kPageTextLines);
}

Bytes build_text_pages_pdf(const std::vector<std::string>& page_texts) {
  PdfDocument document = PdfDocument::create("1.5");
  PdfObject font = PdfObject::dictionary();
  font.set("Type", PdfObject::name("Font"));
  font.set("Subtype", PdfObject::name("Type1"));
  font.set("BaseFont", PdfObject::name("Helvetica"));
  font.set("Encoding", PdfObject::name("WinAnsiEncoding"));
  font = document.add_object(font);
  EmbeddedFonts embedded(document);

  std::vector<PdfObject> pages;
  auto add_page = [&](const std::vector<std::string>& lines, std::size_t begin, std::size_t end) {
    std::set<UnicodeFace> faces;
    // This has to run before the fonts dictionary is filled, because it is what fills `faces`.
    std::string content = page_content(lines, begin, end, embedded, faces);
    PdfObject fonts = PdfObject::dictionary();
    fonts.set("F1", font);
    for (const UnicodeFace face : faces) fonts.set(embedded_font_name(face), embedded.font(face));
    PdfObject resources = PdfObject::dictionary();
    resources.set("Font", fonts);
    PdfObject page = PdfObject::dictionary();
    page.set("Type", PdfObject::name("Page"));
    page.set("MediaBox", PdfObject::array({PdfObject::integer(0), PdfObject::integer(0),
                                           PdfObject::integer(595), PdfObject::integer(842)}));
    page.set("Contents", document.new_stream(std::move(content)));
    page.set("Resources", resources);
    pages.push_back(document.add_object(page));
  };

  const std::vector<std::string> texts = page_texts.empty() ? std::vector<std::string>{""} : page_texts;
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = wrapped_text_lines(text);
    // The loop below makes no page for a text without lines, so its empty page is added here.
    if (lines.empty()) add_page(lines, 0, 0);
    // A text of 120 lines takes three pages, of 52, 52 and 16 lines; the next text starts a new
    // page.
    for (std::size_t begin = 0; begin < lines.size(); begin += kPdfPageLines) {
      add_page(lines, begin, std::min(lines.size(), begin + kPdfPageLines));
    }
  }
  // Every page may add text to the embedded faces, so they are finished only after the last page
  // and before the save.
  embedded.finish();
  document.set_page_list(pages);
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
