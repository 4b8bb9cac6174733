#pragma once
// Page-level library facilities for the page-tree edits: duplicating a page
// inside its document, bringing a copied page's annotations (and the form
// fields behind them) along.

#include <memory>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::pdf {

// A new page object drawing the same content with the same boxes and
// resources as `page`, with its own Rotate, Contents array and annotations
// (copies, form fields included), so that changing one never changes the
// other. It is not placed in the page tree.
PdfObject duplicate_page(PdfDocument& document, const PdfObject& page);

// `copied` is the import into `target` of `original`, a page of `source`
// imported without its Annots. Gives it copies of the original's annotations;
// their form fields join the target's form (renamed where a name is taken).
void import_page_annotations(PdfDocument& target, PdfObject& copied, const PdfDocument& source,
                             const PdfObject& original);

// import_page_annotations for many pages, of one or more sources in turn,
// into one target: each form is read once, not once per page, and pages
// without form fields take the plain copy.
class AnnotationImporter {
 public:
  explicit AnnotationImporter(PdfDocument& target);
  ~AnnotationImporter();
  AnnotationImporter(const AnnotationImporter&) = delete;
  AnnotationImporter& operator=(const AnnotationImporter&) = delete;

  void import(PdfObject& copied, const PdfDocument& source, const PdfObject& original);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rz::pdf
