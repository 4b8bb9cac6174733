#pragma once
// Plain text as PDF pages of 11-point Helvetica on A4: lines wrapped by the
// face's widths to the 505 points between the margins, 48 lines to a page
// text, and at most 52 lines to a PDF page.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "payload/bytes.h"

namespace rz::engine {

// Words (split at runs of Unicode white space) joined by single spaces into
// lines that fit between the page's margins in 11-point Helvetica (or the
// Unicode faces, for a line that needs them); a word too
// wide for a line is cut between characters, so nothing runs off the page.
// Never empty: a line without words gives one empty line.
std::vector<std::string> wrap_line(std::string_view line);

// The wrapped lines of a whole text: its lines end at line feeds (a carriage
// return just before one is dropped; a final line feed starts no line); a
// blank line gives one empty line.
std::vector<std::string> wrapped_text_lines(std::string_view text);

// Consecutive groups of `group_size` lines, each joined with line feeds.
std::vector<std::string> chunk_lines(const std::vector<std::string>& lines, std::size_t group_size);

// Page texts of at most 48 wrapped lines; one empty page text for a text
// without lines.
std::vector<std::string> paginate_text(std::string_view text);

// A PDF with each page text starting a new page (an empty list: one empty
// page). A line with characters outside WinAnsi is set in the embedded
// Unicode faces (see embedded_fonts.h); "?" only for what they lack too.
Bytes build_text_pages_pdf(const std::vector<std::string>& page_texts);

}  // namespace rz::engine
