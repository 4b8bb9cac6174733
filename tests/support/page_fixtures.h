#pragma once
// Documents for the page-tree edit tests.

#include <string>
#include <vector>

#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::test {

// Four pages sharing one resource dictionary (a font and four images, one
// drawn by each page) held by the root; pages 2-4 sit under an intermediate
// node with Rotate 90; page 4 has its own 300x400 MediaBox, the others inherit
// 500x700. Everything that can lead to a page does: page 1 links to page 3
// (explicit), to the name (third) and to /Fourth; the outline has One -> 1,
// Three -> 3 with a child Four -> 4, Named -> (third); the open action opens
// page 3; page 3 holds a text field; a structure element names page 3.
RawPdf linked_pdf();

// `pages` pages "Page N" (595x842, each with StructParents 0) where page 1
// links to the last page twice: once explicitly, once through the name (last)
// of the Dests name tree.
RawPdf self_linked_pdf(int pages, const std::string& version = "1.7");

// Pages 1 to 5 numbered i, ii, 1, 2, App-A: roman front matter, a body and an
// appendix, the body's range in a kid of the number tree.
RawPdf labelled_pdf();

// Each page's label as qpdf works it out: prefix, style and number ("r2" for
// ii), "none" for a page without one.
std::vector<std::string> labels_of(const std::string& path);

// Writes `bytes` to `name` in `dir`, expects qpdf --check to accept it, and
// returns its path.
std::string checked_pdf(const TempDir& dir, const rz::Bytes& bytes, const std::string& name = "out.pdf");

// The 1-based page numbers and rotations pdfinfo shows.
std::vector<int> rotations(const std::string& path);
// "WxH" of each page, as pdfinfo shows them.
std::vector<std::string> page_sizes(const std::string& path);
// pdftotext of each page, trimmed.
std::vector<std::string> page_texts(const std::string& path);

}  // namespace rz::test
