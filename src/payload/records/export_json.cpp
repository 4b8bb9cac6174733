/*
 * Fills the export records from JSON objects. Each record has a key table and a shape built on it;
 * read_record takes the shape and calls the lambda with a key's position in that table and its
 * value, and the lambda stores the converted value in the matching member. The list readers at the
 * end run these same readers over the elements of an array.
 */
#include "payload/records/export_json.h"

#include "payload/read/record.h"
#include "payload/read/values.h"

namespace rz::payload {
namespace {

// The order here is the field number used in read_export_page_payload: 0 is text, 3 is heightPx.
// Moving or inserting a key means renumbering the cases there. The flag is false for a key that
// may be left out.
constexpr FieldKey kPageFields[] = {
    {"text", true}, {"imageDataUrl", false}, {"widthPx", false}, {"heightPx", false}};
constexpr RecordShape kPageShape{"struct ExportPagePayload", kPageFields};

constexpr FieldKey kZipFields[] = {{"fileName", true}, {"dataUrl", true}};
constexpr RecordShape kZipShape{"struct ZipImageEntry", kZipFields};

constexpr FieldKey kSheetFields[] = {{"name", true}, {"rows", true}};
constexpr RecordShape kSheetShape{"struct XlsxSheetInput", kSheetFields};

constexpr FieldKey kSlideFields[] = {
    {"widthPt", true}, {"heightPt", true}, {"jpegDataUrl", false}, {"title", false}, {"bodyLines", false}};
constexpr RecordShape kSlideShape{"struct PptxSlideInput", kSlideFields};

}  // namespace

ExportPagePayload read_export_page_payload(JsonView value) {
  // A key left out never reaches the lambda, so its optional member stays empty.
  ExportPagePayload p;
  read_record(value, kPageShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: p.text = read_string(v); break;
      case 1: p.image_data_url = read_optional_string(v); break;
      case 2: p.width_px = read_optional_u32(v); break;
      case 3: p.height_px = read_optional_u32(v); break;
    }
  });
  return p;
}

ZipImageEntry read_zip_image_entry(JsonView value) {
  ZipImageEntry e;
  // Field 0 is fileName and every other number lands in data_url, so a third key in kZipFields
  // would need a branch of its own.
  read_record(value, kZipShape, [&](std::size_t field, JsonView v) {
    (field == 0 ? e.file_name : e.data_url) = read_string(v);
  });
  return e;
}

XlsxSheetInput read_xlsx_sheet_input(JsonView value) {
  XlsxSheetInput s;
  read_record(value, kSheetShape, [&](std::size_t field, JsonView v) {
    if (field == 0) {
      s.name = read_string(v);
    } else {
      s.rows = read_string_rows(v);
    }
  });
  return s;
}

PptxSlideInput read_pptx_slide_input(JsonView value) {
  // With bodyLines left out body_lines stays empty, while a sent [] is assigned and gives an
  // optional holding an empty list.
  PptxSlideInput s;
  read_record(value, kSlideShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: s.width_pt = read_f32(v); break;
      case 1: s.height_pt = read_f32(v); break;
      case 2: s.jpeg_data_url = read_optional_string(v); break;
      case 3: s.title = read_optional_string(v); break;
      // May be left out, but a null is no list of lines.
      case 4: s.body_lines = read_string_list(v); break;
    }
  });
  return s;
}

std::vector<ExportPagePayload> read_export_page_payloads(JsonView value) {
  return read_list(value, read_export_page_payload);
}
std::vector<ZipImageEntry> read_zip_image_entries(JsonView value) {
  return read_list(value, read_zip_image_entry);
}
std::vector<XlsxSheetInput> read_xlsx_sheet_inputs(JsonView value) {
  return read_list(value, read_xlsx_sheet_input);
}
std::vector<PptxSlideInput> read_pptx_slide_inputs(JsonView value) {
  return read_list(value, read_pptx_slide_input);
}

}  // namespace rz::payload
