#pragma once
// Text laid out in two columns on every page, as in a journal article: the
// left column's lines first in reading order, then the right column's.

#include <string>

#include "payload/bytes.h"

namespace rz::test {

// The text of line `line` (1-based) of `column` (0 left, 1 right) on `page`.
std::string column_line_text(int page, int column, int line);

// A PDF of `pages` A4 pages of 11-point Helvetica, each with two columns of
// `lines` lines.
Bytes two_column_pdf(int pages, int lines);

// `words` words, each a word of a small vocabulary followed by the next value
// of `counter` ("survey18"), so that every word of a document is its own;
// ended by a full stop.
std::string numbered_sentence(int& counter, int words);

// A journal-style paper laid out by LibreOffice itself (soffice must be
// there): a title and byline across the page, then justified 10-point text
// in two columns, `sections` numbered headings with six paragraphs of
// numbered words each (about one page per section). Written as paper.fodt
// and paper.pdf into `folder`; the PDF's path, or "" when soffice failed.
std::string two_column_paper_pdf(const std::string& folder, int sections);

}  // namespace rz::test
