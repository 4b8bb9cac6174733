#pragma once
// Page labels (what viewers show as a page's number: i, ii, 1, 2, A-1 ...)
// through the page-tree edits. The catalog's label tree keys each range of
// labels to the index of the page it starts at; left alone, those keys stay
// put while pages move, so after deleting the cover of a book numbered i, ii,
// 1, 2 its first chapter page would show ii. Instead a range stays with the
// pages it covers: pages that leave take their places with them, a page that
// arrives joins the range of the page before it, and numbering inside a
// range runs on from the range's start without gaps. A document with a
// single range (the common 1, 2, 3 ...) therefore numbers exactly as before.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// The (key, value) pairs of a number tree in the order the tree lists them;
// each node is read once and at most 64 levels deep.
std::vector<std::pair<std::int64_t, rz::pdf::PdfObject>> number_tree_entries(const rz::pdf::PdfObject& root);

// Where each page of an edited list came from, for PageLabelRanges::write:
// the list given as the 1-based numbers of the pages it takes, in order ...
std::vector<std::optional<std::size_t>> origins_of_page_numbers(const std::vector<std::uint32_t>& numbers);
// ... or the `size` pages read with `count` new ones inserted before index `at`.
std::vector<std::optional<std::size_t>> origins_with_inserted_pages(std::size_t size, std::size_t at, std::size_t count);

class PageLabelRanges {
 public:
  // The labels of `document`'s pages as they are now; holds nothing when the
  // document has none.
  explicit PageLabelRanges(const rz::pdf::PdfDocument& document);

  // Replaces the document's labels for its page list after an edit:
  // `origins[j]` is the index, in the list read by the constructor, of the
  // page now at j, or none for a page that was not in that list. Does nothing
  // when the document had no labels. It can be called again for another
  // list (a split writes each part's from the same reading) and costs what
  // the list holds, not what the document holds.
  void write(rz::pdf::PdfDocument& document, const std::vector<std::optional<std::size_t>>& origins) const;

 private:
  std::vector<rz::pdf::PdfObject> styles_;  // per range: the label without its start
  std::vector<std::int64_t> starts_;        // per range: the number of its first page
  std::vector<std::size_t> range_of_page_;  // per page read: its range
};

}  // namespace rz::engine
