#pragma once
// JSON forms of OCR line boxes: written for the recogniser's answer, read back
// when the page sends the lines to lay over a document as invisible text.

#include <span>
#include <string>
#include <vector>

#include "payload/json/value.h"
#include "payload/json/writer.h"
#include "payload/records/ocr_line_box.h"

namespace rz::payload {

// {"text":...,"x":...,"y":...,"width":...,"height":...}
void write_ocr_line_box(JsonWriter& out, const OcrLineBox& box);
// A JSON array of boxes; [] when empty.
std::string write_ocr_line_boxes(std::span<const OcrLineBox> boxes);

OcrLineBox read_ocr_line_box(JsonView value);
// The `pageBoxes` argument: [[page, [box, ...]], ...].
std::vector<OcrPageBoxes> read_ocr_page_boxes(JsonView value);

}  // namespace rz::payload
