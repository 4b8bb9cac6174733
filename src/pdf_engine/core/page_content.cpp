#include "pdf_engine/core/page_content.h"

#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

void append_page_content(PdfDocument& document, PdfObject& page, std::string content) {
  PdfObject added = document.new_stream(std::move(content));
  const PdfObject old = page.get("Contents");
  if (!old.is_array() && !old.is_stream()) {
    page.set("Contents", added);
    return;
  }
  PdfObject wrapped = PdfObject::array();
  wrapped.push_back(document.new_stream("q\n"));
  if (old.is_array()) {
    for (const auto& element : old.items()) wrapped.push_back(element);
  } else {
    wrapped.push_back(old);
  }
  wrapped.push_back(document.new_stream("\nQ\n"));
  wrapped.push_back(added);
  page.set("Contents", wrapped);
}

PdfObject own_page_resources(PdfObject& page) {
  PdfObject own = page.get("Resources");
  if (own.is_dictionary() && !own.is_indirect()) return own;
  PdfObject resources = page_resources(page);
  page.set("Resources", resources);
  return page.get("Resources");
}

PdfObject own_resource_category(PdfObject& page, const char* category) {
  PdfObject resources = own_page_resources(page);
  PdfObject current = resources.get(category);
  if (current.is_dictionary() && !current.is_indirect()) return current;
  PdfObject copy = current.is_dictionary() ? current.copy() : PdfObject::dictionary();
  resources.set(category, copy);
  return resources.get(category);
}

void add_helvetica_font_resource(PdfDocument& document, PdfObject& page) {
  const PdfObject effective = page_resources(page);
  if (effective.get("Font").has("QuorvaF1")) {
    // Found in inherited resources: make them the page's own so the page keeps
    // the font if it is moved under another parent.
    if (!page.has("Resources")) page.set("Resources", effective);
    return;
  }
  PdfObject fonts = own_resource_category(page, "Font");
  PdfObject font = PdfObject::dictionary();
  font.set("Type", PdfObject::name("Font"));
  font.set("Subtype", PdfObject::name("Type1"));
  font.set("BaseFont", PdfObject::name("Helvetica"));
  font.set("Encoding", PdfObject::name("WinAnsiEncoding"));
  fonts.set("QuorvaF1", document.add_object(font));
}

}  // namespace rz::engine
