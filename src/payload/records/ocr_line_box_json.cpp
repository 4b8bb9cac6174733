/*
 * Writes recognised lines as JSON and reads them back, alone or grouped by page. Writer and reader
 * share no key list: the names in write_ocr_line_box and those in kBoxFields must agree, or
 * written boxes can't be read again.
 */
#include "payload/records/ocr_line_box_json.h"

#include "payload/read/record.h"
#include "payload/read/values.h"

namespace rz::payload {
namespace {

constexpr FieldKey kBoxFields[] = {
    {"text", true}, {"x", true}, {"y", true}, {"width", true}, {"height", true},
};
constexpr RecordShape kBoxShape{"struct OcrLineBox", kBoxFields};

}  // namespace

// Appends one object to the caller's writer, so it can sit inside an array the caller has opened.
void write_ocr_line_box(JsonWriter& out, const OcrLineBox& box) {
  out.begin_object();
  out.key("text");
  out.string(box.text);
  out.key("x");
  out.f32(box.x);
  out.key("y");
  out.f32(box.y);
  out.key("width");
  out.f32(box.width);
  out.key("height");
  out.f32(box.height);
  out.end_object();
}

std::string write_ocr_line_boxes(std::span<const OcrLineBox> boxes) {
  JsonWriter out;
  out.begin_array();
  for (const auto& box : boxes) write_ocr_line_box(out, box);
  out.end_array();
  return out.take();
}

OcrLineBox read_ocr_line_box(JsonView value) {
  OcrLineBox box;
  read_record(value, kBoxShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: box.text = read_string(v); break;
      case 1: box.x = read_f32(v); break;
      case 2: box.y = read_f32(v); break;
      case 3: box.width = read_f32(v); break;
      case 4: box.height = read_f32(v); break;
    }
  });
  return box;
}

std::vector<OcrPageBoxes> read_ocr_page_boxes(JsonView value) {
  return read_list(value, [](JsonView pair) {
    // An element [2, [a, b]] becomes page 2 with boxes a and b. Elements are not merged, so a page
    // sent twice gives two entries in the order sent.
    auto [page, boxes] =
        read_pair(pair, read_u32, [](JsonView list) { return read_list(list, read_ocr_line_box); });
    return OcrPageBoxes{page, std::move(boxes)};
  });
}

}  // namespace rz::payload
