#pragma once
// Readers of the export records (each element of a list argument).

#include <vector>

#include "payload/json/value.h"
#include "payload/records/export.h"

namespace rz::payload {

ExportPagePayload read_export_page_payload(JsonView value);
ZipImageEntry read_zip_image_entry(JsonView value);
XlsxSheetInput read_xlsx_sheet_input(JsonView value);
PptxSlideInput read_pptx_slide_input(JsonView value);

std::vector<ExportPagePayload> read_export_page_payloads(JsonView value);
std::vector<ZipImageEntry> read_zip_image_entries(JsonView value);
std::vector<XlsxSheetInput> read_xlsx_sheet_inputs(JsonView value);
std::vector<PptxSlideInput> read_pptx_slide_inputs(JsonView value);

}  // namespace rz::payload
