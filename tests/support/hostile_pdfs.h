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

}  // namespace rz::test
