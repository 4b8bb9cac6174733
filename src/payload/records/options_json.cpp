/*
 * Fills the tool option records from JSON objects. A key table fixes the number under which
 * read_record reports each key, and the lambdas turn that number into a member, by a switch or,
 * where neighbouring fields are all strings, by an array of pointers. Table and lambda therefore
 * have to change together. Numbers and texts are stored as read, with no range check here.
 */
#include "payload/records/options_json.h"

#include "payload/read/record.h"
#include "payload/read/values.h"

namespace rz::payload {
namespace {

// pageRange is the one key that may be left out; page_range then stays empty, which stands for
// every page.
constexpr FieldKey kWatermarkFields[] = {{"text", true},     {"fontSize", true}, {"opacity", true},
                                         {"angleDeg", true}, {"color", true},    {"pageRange", false}};
constexpr RecordShape kWatermarkShape{"struct WatermarkOptions", kWatermarkFields};

// The six slot texts come first because read_header_footer_options uses their positions 0 to 5 as
// an index; a new key belongs after them, with a branch of its own.
constexpr FieldKey kHeaderFooterFields[] = {
    {"headerLeft", true},   {"headerCenter", true}, {"headerRight", true},        {"footerLeft", true},
    {"footerCenter", true}, {"footerRight", true},  {"includePageNumbers", true}, {"fontSize", true}};
constexpr RecordShape kHeaderFooterShape{"struct HeaderFooterOptions", kHeaderFooterFields};

constexpr FieldKey kEncryptFields[] = {{"userPassword", true},
                                       {"ownerPassword", true},
                                       {"allowPrint", true},
                                       {"allowCopy", true},
                                       {"allowModify", true}};
constexpr RecordShape kEncryptShape{"struct EncryptOptions", kEncryptFields};

constexpr FieldKey kMetadataFields[] = {
    {"title", true}, {"author", true}, {"subject", true}, {"keywords", true}};
constexpr RecordShape kMetadataShape{"struct UpdateMetadataInput", kMetadataFields};

}  // namespace

WatermarkOptions read_watermark_options(JsonView value) {
  WatermarkOptions o;
  read_record(value, kWatermarkShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: o.text = read_string(v); break;
      case 1: o.font_size = read_f32(v); break;
      case 2: o.opacity = read_f32(v); break;
      case 3: o.angle_deg = read_f32(v); break;
      case 4: o.color = read_string(v); break;
      case 5: o.page_range = read_optional_string(v); break;
    }
  });
  return o;
}

HeaderFooterOptions read_header_footer_options(JsonView value) {
  HeaderFooterOptions o;
  // Same order as the first six keys of kHeaderFooterFields: field 4, footerCenter, writes through
  // slots[4] to footer_center. The pointers refer to the local record, so they serve only until it
  // is returned.
  std::string* const slots[] = {&o.header_left, &o.header_center, &o.header_right,
                                &o.footer_left, &o.footer_center, &o.footer_right};
  read_record(value, kHeaderFooterShape, [&](std::size_t field, JsonView v) {
    // The bound equals the length of slots; fields 6 and 7 are not strings and must not reach the
    // array.
    if (field < 6) {
      *slots[field] = read_string(v);
    } else if (field == 6) {
      o.include_page_numbers = read_bool(v);
    } else {
      o.font_size = read_f32(v);
    }
  });
  return o;
}

EncryptOptions read_encrypt_options(JsonView value) {
  EncryptOptions o;
  // Both passwords are required keys, so a caller with nothing to set still has to send the key
  // with a string.
  read_record(value, kEncryptShape, [&](std::size_t field, JsonView v) {
    switch (field) {
      case 0: o.user_password = read_string(v); break;
      case 1: o.owner_password = read_string(v); break;
      case 2: o.allow_print = read_bool(v); break;
      case 3: o.allow_copy = read_bool(v); break;
      case 4: o.allow_modify = read_bool(v); break;
    }
  });
  return o;
}

UpdateMetadataInput read_update_metadata_input(JsonView value) {
  UpdateMetadataInput m;
  // One pointer for each key of kMetadataFields, in the same order. The lambda indexes without a
  // bound check, so a key added to the table needs its pointer here too.
  std::string* const fields[] = {&m.title, &m.author, &m.subject, &m.keywords};
  read_record(value, kMetadataShape, [&](std::size_t field, JsonView v) { *fields[field] = read_string(v); });
  return m;
}

}  // namespace rz::payload
