/*
 * Reads the option records for watermarks, headers and footers, encryption and metadata, and
 * checks values and error texts. The readers check the shape and type of the input and pass values
 * on as given: odd numbers, empty strings and placeholders come through unchanged. Each record can
 * be an object with named keys or an array in declaration order, and the two forms report missing
 * parts differently.
 */
#include <gtest/gtest.h>

#include "payload/records/options_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

TEST(WatermarkOptionsReader, ReadsBothFormsAndKeepsValuesUnclamped) {
  // An opacity of 7 and a negative angle arrive untouched, so code that uses the options has to
  // deal with their range. Integers are accepted for the float fields.
  const auto a = read_ok(read_watermark_options,
                         R"({"text":"DRAFT","fontSize":48,"opacity":7,"angleDeg":-45,"color":"#808080"})");
  EXPECT_EQ(a.text, "DRAFT");
  EXPECT_EQ(a.font_size, 48.0f);
  EXPECT_EQ(a.opacity, 7.0f);
  EXPECT_EQ(a.angle_deg, -45.0f);
  EXPECT_EQ(a.color, "#808080");
  EXPECT_FALSE(a.page_range);
  // The array form must have all six elements, so an unset page range is written as null. A font
  // size of 0 is kept and not replaced by a default.
  const auto b = read_ok(read_watermark_options, R"(["DRAFT",0,0.3,45,"#000000",null])");
  EXPECT_EQ(b.font_size, 0.0f);
  EXPECT_FALSE(b.page_range);
  const auto c = read_ok(read_watermark_options,
                         R"({"text":"","fontSize":1,"opacity":1,"angleDeg":0,"color":"","pageRange":""})");
  // An empty page range is present, unlike an absent or null one.
  EXPECT_EQ(c.page_range, "");
}

TEST(WatermarkOptionsReader, ErrorTexts) {
  // When opacity and color are both wrong, color is reported, because an object's keys are visited
  // in sorted order and not as written. "FontSize" counts as an unknown key, so fontSize is
  // missing. pageRange may be absent, but when present it must be a string.
  const ErrorCase cases[] = {
      {R"({"text":"t","fontSize":1,"opacity":"0.3","angleDeg":0,"color":"c"})",
       R"(invalid type: string "0.3", expected f32)"},
      {R"({"text":"t","fontSize":1,"opacity":"0.3","angleDeg":0,"color":5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"text":"t","FontSize":1,"opacity":1,"angleDeg":0,"color":"c"})", "missing field `fontSize`"},
      {R"({})", "missing field `text`"},
      {R"({"text":"t","fontSize":1,"opacity":1,"angleDeg":0,"color":"c","pageRange":5})",
       "invalid type: integer `5`, expected a string"},
      {R"(["t",1,1,0,"c"])", "invalid length 5, expected struct WatermarkOptions with 6 elements"},
      {R"(["t",1,1,0,"c",null,1])", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_watermark_options, c.json), c.error) << c.json;
}

TEST(HeaderFooterOptionsReader, ReadsAndFailsInDeclarationOrder) {
  // The distinct values show that each position reaches its own field. Placeholders such as {page}
  // are plain text to the reader.
  const auto o = read_ok(read_header_footer_options, R"(["L","C","R","{page}","","{total}",true,9])");
  EXPECT_EQ(o.header_left, "L");
  EXPECT_EQ(o.header_center, "C");
  EXPECT_EQ(o.header_right, "R");
  EXPECT_EQ(o.footer_left, "{page}");
  EXPECT_EQ(o.footer_center, "");
  EXPECT_EQ(o.footer_right, "{total}");
  EXPECT_TRUE(o.include_page_numbers);
  EXPECT_EQ(o.font_size, 9.0f);

  // The gap is found although later fields are present, and 1 does not pass for true.
  const ErrorCase cases[] = {
      {R"({"headerLeft":"","headerCenter":"","headerRight":"","footerLeft":"","footerCenter":"",
           "includePageNumbers":true,"fontSize":10})",
       "missing field `footerRight`"},
      {R"({"headerLeft":"","headerCenter":"","headerRight":"","footerLeft":"","footerCenter":"",
           "footerRight":"","includePageNumbers":1,"fontSize":10})",
       "invalid type: integer `1`, expected a boolean"},
      {"[]", "invalid length 0, expected struct HeaderFooterOptions with 8 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_header_footer_options, c.json), c.error) << c.json;
}

TEST(EncryptOptionsReader, ReadsEmptyPasswordsAndNamesTheFirstMissingField) {
  const auto o = read_ok(
      read_encrypt_options,
      R"({"userPassword":"","ownerPassword":"","allowPrint":true,"allowCopy":false,"allowModify":true})");
  // An empty password is a valid string and is not treated as missing.
  EXPECT_EQ(o.user_password, "");
  EXPECT_TRUE(o.allow_print);
  EXPECT_FALSE(o.allow_copy);
  EXPECT_TRUE(o.allow_modify);
  // allowPrint and allowModify are both missing here; the earlier one in declaration order is
  // named.
  EXPECT_EQ(
      read_error_of(read_encrypt_options, R"({"userPassword":"u","ownerPassword":"o","allowCopy":true})"),
      "missing field `allowPrint`");
  EXPECT_EQ(read_error_of(read_encrypt_options, "\"x\""),
            R"(invalid type: string "x", expected struct EncryptOptions)");
}

// These fields are required strings: "" is accepted, null is not. A null in place of the whole
// record gets a message that names the record instead.
TEST(UpdateMetadataInputReader, NullIsNotAString) {
  EXPECT_EQ(
      read_error_of(read_update_metadata_input, R"({"title":null,"author":"","subject":"","keywords":""})"),
      "invalid type: null, expected a string");
  EXPECT_EQ(
      read_error_of(read_update_metadata_input, R"({"title":"","author":"","subject":"","keywords":""})"),
      "");
  EXPECT_EQ(read_error_of(read_update_metadata_input, "null"),
            "invalid type: null, expected struct UpdateMetadataInput");
}

}  // namespace
}  // namespace rz::payload
