#pragma once
// Documents built to break readers: hostile or lost page trees, trailers and
// encryption dictionaries that other readers still open.

#include <string>

#include "payload/bytes.h"

namespace rz::test {

// The content of a page that shows `text` in 12-point Helvetica /F1.
std::string shows_text(const std::string& text);
// A Resources entry with Helvetica as /F1.
extern const char* const kHelveticaResources;

// Catalog 1 and a chain of `levels` Pages nodes from object 2 on, the root
// holding a 200x300 MediaBox and the font, one page showing "Deep" at the bottom.
rz::Bytes deep_page_tree(int levels);

// A root Pages node (2, with the box and the font) whose Kids are `kids` as
// written; pages 3 and 4 show "Three" and "Four", object 5 is their content stream.
rz::Bytes page_tree_with_kids(const std::string& kids);

// The same root whose Kids name page 3 `times` times.
rz::Bytes page_named_repeatedly(int times);

// One page showing `text`: catalog 1, pages 2, page 3, content 4; no cross-reference
// table and no trailer at all.
rz::Bytes pdf_without_trailer(const std::string& text);

// The same page with a trailer whose Encrypt is `encrypt` as written ("5",
// "/None", or "5 0 R" naming object 5, the integer 42).
rz::Bytes pdf_with_encrypt_entry(const std::string& encrypt, const std::string& text);

// The same page in a document whose encryption covers only an attached file:
// Standard handler V4 with AESV2 for attachments (EFF), Identity for streams
// and strings, and a user password nobody gives.
rz::Bytes pdf_with_encrypted_attachment_only(const std::string& text);

// One page and a form whose field tree names each node's child twice,
// `levels` deep: 2^levels paths to one widget, which the text library walks
// one by one (minutes from 25 levels on).
rz::Bytes doubling_field_tree(int levels);

// A zlib stream that inflates to `inflated` bytes of spaces (compressed in
// pieces: the inflated data is never held).
std::string flate_of_spaces(std::size_t inflated);

}  // namespace rz::test
