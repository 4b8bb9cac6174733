/*
 * Writes the text of a PDF's pages to a file in one of several formats. Each writer first fetches
 * all page texts through read_page_texts_for_export, so a PDF that cannot be read fails before the
 * target is touched. The plain text, Markdown and CSV writers then build the complete output in
 * memory and replace the target in one step, while the Word writer hands the pages on to
 * write_text_docx.
 */
#include "pdf_engine/convert/page_text_export.h"

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/ooxml/text_docx.h"
#include "pdf_engine/ooxml/text_lines.h"

namespace rz::engine {
namespace {

void write_text(const std::string& path, const std::string& text) {
  replace_file_atomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void append_number(std::string& out, std::size_t n) {
  out += std::to_string(n);
}

// Appends straight to the growing output, sparing a temporary string per field. The field 5" pipe
// is written as "5"" pipe".
void append_csv_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\n\r") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::vector<std::string> read_page_texts_for_export(const std::string& path, TextLayout layout) {
  try {
    return extract_page_texts(path, layout);
  } catch (const EngineError& e) {
    // Opening and reading the file belong to loading the document here.
    if (e.kind() == EngineError::Kind::Io) throw EngineError::pdf(e.message());
    // Other kinds pass through unchanged.
    throw;
  }
}

std::uint32_t write_pdf_text_file(const std::string& input_path, const std::string& output_path,
                                  bool as_markdown) {
  const std::vector<std::string> pages = read_page_texts_for_export(input_path);
  std::size_t size = 0;
  // The 32 spare bytes per page cover the heading, the page number and the separators around the
  // text.
  for (const std::string& page : pages) size += page.size() + 32;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // A page without text still gets its heading, so the numbers stay those of the PDF.
    const std::string_view text = trim_unicode_white_space(pages[i]);
    out += as_markdown ? "## Page " : "=== Page ";
    append_number(out, i + 1);
    out += as_markdown ? "\n\n" : " ===\n";
    out += text;
    out += as_markdown ? "\n\n---\n\n" : "\n\n";
  }
  write_text(output_path, out);
  return static_cast<std::uint32_t>(pages.size());
}

// The pieces are views into `line`, which must outlive them. A single space does not cut: "New
// York  5" gives "New York" and "5". As empty pieces are dropped, an empty cell leaves no gap and
// later columns move left.
std::vector<std::string_view> split_text_columns(std::string_view line) {
  std::vector<std::string_view> columns;
  const auto take = [&](std::string_view piece) {
    piece = trim_unicode_white_space(piece);
    if (!piece.empty()) columns.push_back(piece);
  };
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    if (line[pos] == '\t') {
      take(line.substr(start, pos - start));
      start = ++pos;
    } else if (line[pos] == ' ' && pos + 1 < line.size() && line[pos + 1] == ' ') {
      take(line.substr(start, pos - start));
      // Two spaces are consumed at a time; an odd one left over starts the next piece and is
      // trimmed off in `take`.
      pos += 2;
      start = pos;
    } else {
      ++pos;
    }
  }
  // The last piece has no separator after it, so the loop never takes it.
  take(line.substr(start));
  return columns;
}

std::string quote_csv_field(std::string_view field) {
  std::string out;
  append_csv_field(out, field);
  return out;
}

std::uint32_t write_pdf_text_csv(const std::string& input_path, const std::string& output_path) {
  // In reading order a table comes apart: a row's cells on lines of their own.
  const std::vector<std::string> pages = read_page_texts_for_export(input_path, TextLayout::Physical);
  std::size_t size = 32;
  // A quarter more than the text is only an estimate for numbers, commas and quotes; the string
  // grows if it falls short.
  for (const std::string& page : pages) size += page.size() * 5 / 4;
  std::string out;
  out.reserve(size);
  out += "Page,Line,Columns...\r\n";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for_each_text_line(pages[p], [&](std::string_view line, std::size_t number) {
      const std::string_view trimmed = trim_unicode_white_space(line);
      if (trimmed.empty()) return;
      append_number(out, p + 1);
      out += ',';
      append_number(out, number);
      for (const std::string_view column : split_text_columns(trimmed)) {
        out += ',';
        append_csv_field(out, column);
      }
      out += "\r\n";
    });
  }
  write_text(output_path, out);
  return static_cast<std::uint32_t>(pages.size());
}

std::uint32_t write_pdf_text_docx(const std::string& input_path, const std::string& output_path) {
  return write_text_docx(read_page_texts_for_export(input_path), output_path);
}

}  // namespace rz::engine
