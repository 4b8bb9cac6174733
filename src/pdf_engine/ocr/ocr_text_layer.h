#pragma once
// The invisible OCR text layer: recognised lines laid over the pages as text
// in rendering mode 3 (neither filled nor stroked), so a scanned page looks
// unchanged while its text can be found, selected and copied.

#include <cstdint>
#include <span>
#include <vector>

#include "payload/bytes.h"
#include "payload/records/ocr_line_box.h"

namespace rz::engine {

// Loads the document, and for each pair in order appends one content stream
// to its page holding its lines in QuorvaF1 (a line with characters WinAnsi
// lacks: in the embedded Unicode faces). Boxes are fractions of the page
// as shown (after its Rotate; x from the left, y from the top); each line's
// baseline runs along the bottom of its box in the direction the text is
// read on the shown page. Pairs naming no page, or without boxes, add
// nothing. Returns the saved document. Errors: those of loading and saving.
Bytes add_ocr_text_layer(Bytes pdf,
                         const std::vector<payload::OcrPageBoxes>& page_boxes);

}  // namespace rz::engine
