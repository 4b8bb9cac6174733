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

}  // namespace rz::test
