/*
 * Reads a document as nested records: document, pages, blocks, then the runs of a paragraph. Each
 * level passes its child reader to read_list, so data is built from the innermost record outwards
 * and the first failure ends the whole read. A block is a tagged record: read_docx_block finds the
 * tag first, and the tag's index then selects both the field table and the reader.
 */
#include "payload/records/docx_json.h"

#include <array>

#include "payload/read/record.h"
#include "payload/read/values.h"

namespace rz::payload {
namespace {

constexpr FieldKey kDocumentFields[] = {{"pages", true}};
constexpr RecordShape kDocumentShape{"struct StructuredDocxInput", kDocumentFields};

constexpr FieldKey kPageFields[] = {{"widthPt", true}, {"heightPt", true}, {"blocks", true}};
constexpr RecordShape kPageShape{"struct DocxPageInput", kPageFields};

constexpr FieldKey kRunFields[] = {{"text", true},  {"fontFamily", false}, {"fontSize", false},
                                   {"bold", false}, {"italic", false},     {"color", false}};
// The last argument selects the wording for over-long arrays: a run of 7 elements fails with
// "invalid length 7, expected 6 elements in sequence".
constexpr RecordShape kRunShape{"struct DocxTextRun", kRunFields, true};

constexpr FieldKey kHeadingFields[] = {
    {"level", true}, {"text", true}, {"fontSize", false}, {"fontFamily", false}, {"align", false}};
constexpr FieldKey kParagraphFields[] = {
    {"runs", true}, {"align", false}, {"spaceAfterPt", false}, {"indentPt", false}, {"isBullet", false}};
constexpr FieldKey kTableFields[] = {{"rows", true}, {"colWidthsPct", false}, {"hasHeader", false}};
constexpr FieldKey kImageFields[] = {{"jpegDataUrl", true}, {"widthPt", true}, {"heightPt", true}};

// The order must match kTags and the variant numbers that the block readers pass: 0 heading, 1
// paragraph, 2 table, 3 image.
constexpr std::array<RecordShape, 4> kVariantShapes{{
    {"struct variant DocxBlock::Heading", kHeadingFields, true},
    {"struct variant DocxBlock::Paragraph", kParagraphFields, true},
    {"struct variant DocxBlock::Table", kTableFields, true},
    {"struct variant DocxBlock::Image", kImageFields, true},
}};
constexpr std::array<std::string_view, 4> kTags{"heading", "paragraph", "table", "image"};

// Returns the index of the tag in kTags. The match is exact, so "Heading" is an unknown variant.
// The list in the message is written out by hand and has to follow kTags.
std::size_t read_tag(JsonView tag) {
  if (tag.kind() != JsonKind::String) fail_invalid_type(tag, "variant identifier");
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (tag.as_string() == kTags[i]) return i;
  }
  throw ReadError("unknown variant `" + std::string(tag.as_string()) +
                  "`, expected one of `heading`, `paragraph`, `table`, `image`");
}

template <class Read>
void read_variant_fields(JsonView value, bool is_object, std::size_t variant, Read&& read_field) {
  if (is_object) {
    // `kind` is no field of any variant, so it is skipped like any unknown key.
    read_record_object(value, kVariantShapes[variant], read_field);
  } else {
    // Element 0 is the tag, so fields start at 1 and lengths in messages leave it out:
    // ["image","a"] fails with length 1, not 2. The caller has already refused an empty array,
    // which keeps the subtraction of `first` from wrapping.
    read_record_elements(value, 1, kVariantShapes[variant], read_field);
  }
}

DocxHeading read_heading(JsonView value, bool is_object) {
  DocxHeading h;
  read_variant_fields(value, is_object, 0, [&](std::size_t field, JsonView v) {
    switch (field) {
      // Any level from 0 to 255 is accepted; a larger or negative one fails as an invalid value.
      case 0: h.level = read_u8(v); break;
      case 1: h.text = read_string(v); break;
      case 2: h.font_size = read_optional_f32(v); break;
      case 3: h.font_family = read_optional_string(v); break;
      case 4: h.align = read_optional_string(v); break;
    }
  });
  return h;
}

DocxParagraph read_paragraph(JsonView value, bool is_object) {
  DocxParagraph p;
  read_variant_fields(value, is_object, 1, [&](std::size_t field, JsonView v) {
    switch (field) {
      // Each run is a record of its own, so it may be an object or an array whatever the form of
      // the paragraph around it.
      case 0: p.runs = read_list(v, read_docx_text_run); break;
      case 1: p.align = read_optional_string(v); break;
      case 2: p.space_after_pt = read_optional_f32(v); break;
      case 3: p.indent_pt = read_optional_f32(v); break;
      case 4: p.is_bullet = read_optional_bool(v); break;
    }
  });
  return p;
}

DocxTable read_table(JsonView value, bool is_object) {
  DocxTable t;
  read_variant_fields(value, is_object, 2, [&](std::size_t field, JsonView v) {
    switch (field) {
      // Cells must be strings: a number in a row fails the read and is not turned into text.
      case 0: t.rows = read_string_rows(v); break;
      // The number of widths is not compared with the number of cells in a row.
      case 1: t.col_widths_pct = read_optional(v, read_f32_list); break;
      case 2: t.has_header = read_optional_bool(v); break;
    }
  });
  return t;
}

DocxImage read_image(JsonView value, bool is_object) {
  DocxImage image;
  read_variant_fields(value, is_object, 3, [&](std::size_t field, JsonView v) {
    switch (field) {
      // The text is stored as sent; it is neither decoded nor checked to be a data URL.
      case 0: image.jpeg_data_url = read_string(v); break;
      case 1: image.width_pt = read_f32(v); break;
      case 2: image.height_pt = read_f32(v); break;
    }
  });
  return image;
}

}  // namespace

DocxTextRun read_docx_text_run(JsonView value) {
  DocxTextRun run;
  read_record(value, kRunShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: run.text = read_string(v); break;
      case 1: run.font_family = read_optional_string(v); break;
      case 2: run.font_size = read_optional_f32(v); break;
      case 3: run.bold = read_optional_bool(v); break;
      case 4: run.italic = read_optional_bool(v); break;
      case 5: run.color = read_optional_string(v); break;
    }
  });
  return run;
}

// The tag is read before any field because it decides which fields exist. Both forms then share
// the same reader, told apart by `is_object`.
DocxBlock read_docx_block(JsonView value) {
  const bool is_object = value.kind() == JsonKind::Object;
  if (!is_object && value.kind() != JsonKind::Array)
    fail_invalid_type(value, "internally tagged enum DocxBlock");
  std::size_t variant;
  if (is_object) {
    // Looking the tag up by key lets it stand anywhere in the object.
    const JsonValue* tag = value.node().find("kind");
    if (!tag) fail_missing_field("kind");
    variant = read_tag(*tag);
  } else {
    // An empty array has no element to read a tag from, so it gets the same message as an object
    // without the key.
    if (value.array_size() == 0) fail_missing_field("kind");
    variant = read_tag(value.element(0));
  }
  switch (variant) {
    case 0: return read_heading(value, is_object);
    case 1: return read_paragraph(value, is_object);
    case 2: return read_table(value, is_object);
    // read_tag returns 0 to 3 or throws, so only 3 gets here. A fifth tag would need its own case,
    // or it would be read as an image.
    default: return read_image(value, is_object);
  }
}

DocxPageInput read_docx_page_input(JsonView value) {
  DocxPageInput page;
  // Which error is seen first depends on the form: an object is visited by ascending key, so a bad
  // block is reported before a bad `widthPt`; in an array the width comes first.
  read_record(value, kPageShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: page.width_pt = read_f32(v); break;
      case 1: page.height_pt = read_f32(v); break;
      case 2: page.blocks = read_list(v, read_docx_block); break;
    }
  });
  return page;
}

StructuredDocxInput read_structured_docx_input(JsonView value) {
  StructuredDocxInput input;
  // The shape has a single field, so the position is ignored. An empty `pages` array is accepted
  // and gives a document without pages.
  read_record(value, kDocumentShape,
              [&](std::size_t, JsonView v) { input.pages = read_list(v, read_docx_page_input); });
  return input;
}

}  // namespace rz::payload
