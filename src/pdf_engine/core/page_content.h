#pragma once
// Drawing onto existing pages: new content goes into a new stream after the
// page's old content (which is wrapped in q/Q so it cannot leak its graphics
// state), and text in the engine's standard font uses the resource QuorvaF1.

#include <string>
#include <string_view>

#include "pdf_engine/core/content_nesting.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Appends `content` as a new stream after the page's content. Old content is
// kept whatever form Contents has (a stream, an array, or a reference to an
// array, whose elements are spliced in). The wrapping around the old content
// is widened to its nesting, so the new stream always starts at page level in
// the page's initial graphics state: extra saves before it for the restores
// it has too many, and after it the ends of what it leaves open (a string,
// an array, a dictionary, an inline image, then the text object, marked
// content and saves). Old content at which poppler stops drawing (an
// operator short of operands) is drawn as a form of its own (QuorvaContent),
// so what follows it still shows there.
void append_page_content(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page, std::string content);

// Gives the page its own direct Resources holding the font QuorvaF1 (Helvetica,
// WinAnsi). Shared resource and font dictionaries are never modified.
void add_helvetica_font_resource(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page);

// The page's own direct Resources dictionary: a copy of what it had or
// inherited, set on the page, so callers can add entries without touching
// dictionaries shared with other pages. Returns the (direct) dictionary.
rz::pdf::PdfObject own_page_resources(rz::pdf::PdfObject& page);

// The sub-dictionary `category` (Font, ExtGState, XObject ...) of a page's own
// Resources, made direct and owned by the page; returns it.
rz::pdf::PdfObject own_resource_category(rz::pdf::PdfObject& page, const char* category);

}  // namespace rz::engine
