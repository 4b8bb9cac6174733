/*
 * Reads annotation records by pairing a table of keys with a switch over field positions.
 * read_record walks the object or array and calls back with a position and a value, and the
 * callback stores it through the reader for that type. The list reader applies this to each item,
 * and an item does the same for its points.
 */
#include "payload/records/annotation_json.h"

#include "payload/read/record.h"
#include "payload/read/values.h"

namespace rz::payload {
namespace {

constexpr FieldKey kPointFields[] = {{"x", true}, {"y", true}};
constexpr RecordShape kPointShape{"struct AnnotationPoint", kPointFields};

// The position in this table is at once the array element, the bit in the duplicate check and the
// case number in read_annotation_item. Adding or moving an entry means renumbering those cases,
// and moves elements in the array form. `required` counts for objects only: an array must hold all
// 27 elements, with null for an optional that is not given.
constexpr FieldKey kItemFields[] = {
    {"id", true},          {"page", true},         {"kind", true},          {"x", true},
    {"y", true},           {"width", true},        {"height", true},        {"color", true},
    {"opacity", false},    {"strokeWidth", false}, {"text", false},         {"fontSize", false},
    {"fontFamily", false}, {"bold", false},        {"italic", false},       {"underline", false},
    {"opaqueBg", false},   {"bgColor", false},     {"originalText", false}, {"origX", false},
    {"origY", false},      {"origWidth", false},   {"origHeight", false},   {"textAlign", false},
    {"rotation", false},   {"points", false},      {"imageData", false},
};
constexpr RecordShape kItemShape{"struct AnnotationItem", kItemFields};

}  // namespace

AnnotationPoint read_annotation_point(JsonView value) {
  AnnotationPoint point;
  // The shape has two fields, so any position other than 0 is y.
  read_record(value, kPointShape,
              [&](std::size_t field, JsonView v) { (field == 0 ? point.x : point.y) = read_f32(v); });
  return point;
}

AnnotationItem read_annotation_item(JsonView value) {
  AnnotationItem a;
  read_record(value, kItemShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: a.id = read_string(v); break;
      // Only the u32 range is checked here, so page 0 is accepted.
      case 1: a.page = read_u32(v); break;
      case 2: a.kind = read_string(v); break;
      case 3: a.x = read_f32(v); break;
      case 4: a.y = read_f32(v); break;
      case 5: a.width = read_f32(v); break;
      case 6: a.height = read_f32(v); break;
      case 7: a.color = read_string(v); break;
      case 8: a.opacity = read_optional_f32(v); break;
      case 9: a.stroke_width = read_optional_f32(v); break;
      case 10: a.text = read_optional_string(v); break;
      case 11: a.font_size = read_optional_f32(v); break;
      case 12: a.font_family = read_optional_string(v); break;
      case 13: a.bold = read_optional_bool(v); break;
      case 14: a.italic = read_optional_bool(v); break;
      case 15: a.underline = read_optional_bool(v); break;
      case 16: a.opaque_bg = read_optional_bool(v); break;
      case 17: a.bg_color = read_optional_string(v); break;
      case 18: a.original_text = read_optional_string(v); break;
      case 19: a.orig_x = read_optional_f32(v); break;
      case 20: a.orig_y = read_optional_f32(v); break;
      case 21: a.orig_width = read_optional_f32(v); break;
      case 22: a.orig_height = read_optional_f32(v); break;
      case 23: a.text_align = read_optional_string(v); break;
      case 24: a.rotation = read_optional_f32(v); break;
      case 25:
        // Null gives none, while an empty array gives a list with no points; the two stay
        // distinct. Each point may itself be an object or an array such as [0.2,0.5].
        a.points = read_optional(v, [](JsonView list) { return read_list(list, read_annotation_point); });
        break;
      case 26: a.image_data = read_optional_string(v); break;
    }
  });
  return a;
}

// One bad item fails the whole list, and the message does not say which item it was.
std::vector<AnnotationItem> read_annotation_items(JsonView value) {
  return read_list(value, read_annotation_item);
}

}  // namespace rz::payload
