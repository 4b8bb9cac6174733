/*
 * Assembles single-picture pages for a new document: each added page gets its own content stream
 * and resources, and is kept in a list until it is handed to the document. Call finish after the
 * last add, because the document gets its page list only there.
 */
#include "pdf_engine/compose/picture_page.h"

namespace rz::engine {

using rz::pdf::PdfObject;

void PicturePages::add(const PdfObject& image, std::int64_t page_width, std::int64_t page_height,
                       const std::string& cm_operands) {
  // The number comes from the pages already added, so the first picture is Im1. The content stream
  // and the resources must use the same name, or the picture is not found.
  const std::string name = "Im" + std::to_string(pages_.size() + 1);
  const PdfObject contents = document_.new_stream("q " + cm_operands + " cm /" + name + " Do Q\n");

  PdfObject xobjects = PdfObject::dictionary();
  xobjects.set(name, image);
  PdfObject resources = PdfObject::dictionary();
  resources.set("XObject", xobjects);

  PdfObject page = PdfObject::dictionary();
  page.set("Type", PdfObject::name("Page"));
  page.set("MediaBox", PdfObject::array({PdfObject::integer(0), PdfObject::integer(0),
                                         PdfObject::integer(page_width), PdfObject::integer(page_height)}));
  page.set("Contents", contents);
  page.set("Resources", resources);
  pages_.push_back(document_.add_object(page));
}

void PicturePages::finish() {
  document_.set_page_list(pages_);
}

PdfObject image_xobject_dictionary(std::uint32_t width, std::uint32_t height, const PdfObject& colour_space) {
  PdfObject dictionary = PdfObject::dictionary();
  dictionary.set("Type", PdfObject::name("XObject"));
  dictionary.set("Subtype", PdfObject::name("Image"));
  dictionary.set("Width", PdfObject::integer(width));
  dictionary.set("Height", PdfObject::integer(height));
  dictionary.set("ColorSpace", colour_space);
  dictionary.set("BitsPerComponent", PdfObject::integer(8));
  return dictionary;
}

}  // namespace rz::engine
