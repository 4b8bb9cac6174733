#pragma once
// Readers of the structured Word description. A block is tagged by `kind`:
// the tag is judged before any of its other entries, and the fields of blocks
// and runs count an over-long array "in sequence".

#include "payload/json/value.h"
#include "payload/records/docx.h"

namespace rz::payload {

StructuredDocxInput read_structured_docx_input(JsonView value);
DocxPageInput read_docx_page_input(JsonView value);
DocxBlock read_docx_block(JsonView value);
DocxTextRun read_docx_text_run(JsonView value);

}  // namespace rz::payload
