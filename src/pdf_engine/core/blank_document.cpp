#include "pdf_engine/core/blank_document.h"

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

PdfDocument new_blank_document() {
  PdfDocument document = PdfDocument::create("1.5");
  PdfObject page = PdfObject::dictionary();
  page.set("Type", PdfObject::name("Page"));
  page.set("MediaBox", PdfObject::array({PdfObject::integer(0), PdfObject::integer(0),
                                         PdfObject::integer(595), PdfObject::integer(842)}));
  page.set("Resources", PdfObject::dictionary());
  document.set_page_list({document.add_object(page)});
  return document;
}

}  // namespace rz::engine
