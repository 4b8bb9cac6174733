#pragma once
// The text of every page of a PDF file written out: as plain text or Markdown
// (one block per page), as a CSV table (one row per non-blank line, columns
// split at tabs and runs of spaces) and as a plain Word document.
//
// A PDF that is missing, unreadable or damaged fails with EngineError::pdf
// (the loader's text) and writes nothing. Every output replaces its target in
// one step: a failure leaves an existing file as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/document/page_text.h"

namespace rz::engine {

// The page texts of the file at `path`, one per page ("" for a page whose text
// cannot be read); any failure to read the file is EngineError::pdf.
std::vector<std::string> read_page_texts_for_export(const std::string& path,
                                                    TextLayout layout = TextLayout::Reading);

// "=== Page N ===" blocks, or "## Page N" blocks closed by "---" for Markdown.
// Returns the page count.
std::uint32_t write_pdf_text_file(const std::string& input_path, const std::string& output_path,
                                  bool as_markdown);

// "Page,Line,Columns..." then one CRLF row per non-blank line: the page, the
// line's number (blank lines counted) and its columns. The lines are read as
// they stand on the page, so the cells of a table row stay on one line, in
// order, apart by runs of spaces. Returns the page count.
std::uint32_t write_pdf_text_csv(const std::string& input_path, const std::string& output_path);

// The pages as write_text_docx lays them out. Returns the page count.
std::uint32_t write_pdf_text_docx(const std::string& input_path, const std::string& output_path);

// The field quoted when it holds a comma, a double quote, a line feed or a
// carriage return (inner quotes doubled); otherwise as it is.
std::string quote_csv_field(std::string_view field);

// The columns of one line: cut at tabs and at runs of two or more spaces,
// each piece trimmed, empty pieces left out.
std::vector<std::string_view> split_text_columns(std::string_view line);

}  // namespace rz::engine
