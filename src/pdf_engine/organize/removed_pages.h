#pragma once
// What must happen when pages leave a document, so that nothing keeps them
// (and everything only they used) inside the file: outline items, named
// destinations, the open action, links and form fields that lead to them are
// dropped, every other reference to them is cut, and resources the remaining
// pages shared with them but never draw are taken off those pages.
//
// The writer keeps only what the trailer reaches, so once nothing refers to a
// removed page, its content, images and fonts are left out of the saved file.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf_engine/organize/destinations.h"  // what callers of the page edits use too
#include "pdf_engine/organize/resource_trimming.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

struct OutlineIndex;

// Call after the page tree lists only `kept`, before saving. `removed` are the
// page objects that left the tree.
void forget_removed_pages(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObject>& removed,
                          const std::vector<rz::pdf::PdfObject>& kept);

// Every page of a document and what they hold, read once, for removing all
// but a few of them many times over (the parts of a split, each undone before
// the next): forget_pages_outside then costs about what the kept pages and
// the catalog's own structures hold, not the whole document.
class PageIndex {
 public:
  // `pages`: the whole page list of `document`, each page once, attributes
  // they inherit already on them.
  PageIndex(const rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObject>& pages);

  std::set<rz::pdf::PdfObjectId> pages;
  std::set<rz::pdf::PdfObjectId> annotations;
  ResourceUse resources;
  std::shared_ptr<const OutlineIndex> outline;  // which items lead to which page
  mutable DrawnNamesCache drawn;                // filled by read_ahead, read by forget_pages_outside

  // Reads ahead what forget_pages_outside will need of the page contents for
  // the coming parts (each the pages one call keeps).
  void read_ahead(const std::vector<std::vector<rz::pdf::PdfObject>>& parts);
};

// forget_removed_pages for a page tree that lists only `kept`, the pages of
// `index` but these having left.
void forget_pages_outside(rz::pdf::PdfDocument& document, const PageIndex& index,
                          const std::vector<rz::pdf::PdfObject>& kept);

}  // namespace rz::engine
