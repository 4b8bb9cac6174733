#pragma once
// Taking existing content out from under a box of a page: the strings of
// text-showing operators whose drawn extent may reach into the box (for a
// redaction also the covered pixels of images), in the page's content and in
// the form XObjects it draws. The content is rewritten into new stream
// objects; a form or image that is changed is copied for this page first, so
// other pages and other uses keep theirs.

#include <cstdint>
#include <string>

#include "pdf_engine/core/mapped_rect.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// What taking a line of text out came to. Only `Erased` changed the page; the
// other two leave it untouched, and the caller covers the old text instead.
struct TextEraseOutcome {
  enum class Kind { Erased, NothingUnderBox, Unreadable };
  Kind kind = Kind::NothingUnderBox;
  // For `Unreadable`: what could not be read or rewritten.
  std::string reason;

  bool erased() const { return kind == Kind::Erased; }
};

// For replacing a line of the page's own text.
TextEraseOutcome erase_text_in_box(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page,
                                   const MappedRect& box);

// For a redaction: takes out the text under the box and paints the covered
// pixels of images with `paint`, in the page's content and in `pending`
// (content drawn earlier in the same burn-in and not yet on the page), and
// removes the interactive annotations under the box. Throws
// EngineError::invalid when anything under the box cannot be read or
// rewritten: a redaction must never leave covered content in the file.
// `page_number` (1-based) names the page in the message.
void redact_content_in_box(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page,
                           std::uint32_t page_number, std::string& pending, const MappedRect& box, Rgb paint);

}  // namespace rz::engine
