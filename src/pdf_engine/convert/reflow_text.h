#pragma once
// Page texts in reading order turned into a document that flows: paragraphs
// rebuilt from the text library's lines, one page of the PDF after another
// with a page break between them, written as a flat OpenDocument text that
// LibreOffice Writer saves as DOCX. And the check that what came back still
// holds the words in that order.

#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/convert/page_pictures.h"

namespace rz::engine {

// `text` without the control characters (C0 other than tab and line feed,
// C1) that the text library gives for glyphs it cannot map to characters.
// How many characters it held that a reader can read (neither white space,
// control, private use nor U+FFFD) goes to `readable`, and how many others
// besides white space to `unreadable`.
std::string readable_page_text(std::string_view text, std::size_t& readable, std::size_t& unreadable);

// The paragraphs of one page text. Blocks are separated by blank lines; in a
// block a line much shorter than the block's longest ends a paragraph (the
// ragged last line of a paragraph, a heading, a byline) when it ends a
// sentence or the next line does not go on in lower case. Lines are trimmed
// and joined with one space; a word hyphenated across two lines is joined
// again (without the hyphen between two lower-case letters, with it
// otherwise). White space only gives no paragraph.
std::vector<std::string> page_paragraphs(std::string_view page_text);

// A flat OpenDocument text (.fodt): every page's paragraphs in order, the
// first paragraph of each page after the first opening a new page. A page
// without paragraphs still gets its (empty) page. 10-point text inside
// 0.6-inch margins: a page of a journal's two columns mostly fits on one
// page again. The pictures of page i (when given) follow its text, each in a
// paragraph of its own, at their drawn size made to fit inside the margins.
// Given one size per page (as the page is shown, in inches), each page of the
// document takes its page's size and orientation, a size past what Word takes
// (22 inches a side) made smaller in proportion; pictures are then fitted to
// their own page. Without them (or with one that is not a size) every page
// has the office suite's default size.
struct PageSizeIn {
  double width = 0;
  double height = 0;
};
std::string flat_text_document(const std::vector<std::vector<std::string>>& pages,
                               const std::vector<std::vector<PagePicture>>& pictures = {},
                               const std::vector<PageSizeIn>& sizes = {});

// The words of `text`: runs of characters between ASCII white space and
// no-break spaces.
std::vector<std::string> words_of(std::string_view text);

// The share (0 to 1) of `expected`'s words found in `found` in the same
// order, matched greedily with a bounded look-ahead so that a word lost or
// added here and there costs only itself. 1 when `expected` is empty.
double word_order_match(const std::vector<std::string>& expected, const std::vector<std::string>& found);

// The text of a WordprocessingML body, split into pages at explicit page
// breaks (a page-break run, or a paragraph after the first that starts a new
// page). Text of
// the runs is decoded; paragraphs and tabs become spaces.
std::vector<std::string> wordprocessing_page_texts(std::string_view document_xml);

}  // namespace rz::engine
