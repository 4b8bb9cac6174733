// The reading rules shared by every record, shown on a few of them.
#include <gtest/gtest.h>

#include <cmath>

#include "payload/read/values.h"
#include "payload/records/annotation_json.h"
#include "payload/records/export_json.h"
#include "payload/records/ocr_line_box_json.h"
#include "payload/records/options_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

TEST(ValueDescriptions, NameEachKindInMessages) {
  // read_string refuses everything but a string, so it brings out the description of each other
  // kind. Floats are described by value and not by source text: 1e3 appears as 1000.0 and -1.5e-6
  // in plain decimals. [1,2], which is held as bytes, is still called a sequence.
  const ErrorCase cases[] = {
      {"null", "invalid type: null, expected a string"},
      {"true", "invalid type: boolean `true`, expected a string"},
      {"false", "invalid type: boolean `false`, expected a string"},
      {"12", "invalid type: integer `12`, expected a string"},
      {"-7", "invalid type: integer `-7`, expected a string"},
      {"3.0", "invalid type: floating point `3.0`, expected a string"},
      {"2.5", "invalid type: floating point `2.5`, expected a string"},
      {"1e3", "invalid type: floating point `1000.0`, expected a string"},
      {"0.1", "invalid type: floating point `0.1`, expected a string"},
      {"100000.5", "invalid type: floating point `100000.5`, expected a string"},
      {"1e5", "invalid type: floating point `100000.0`, expected a string"},
      {"0.0001", "invalid type: floating point `0.0001`, expected a string"},
      {"-1.5e-6", "invalid type: floating point `-0.0000015`, expected a string"},
      {"[]", "invalid type: sequence, expected a string"},
      {"[1,2]", "invalid type: sequence, expected a string"},
      {"{}", "invalid type: map, expected a string"},
      {R"("x")", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_string, c.json), c.error) << c.json;

  EXPECT_EQ(read_error_of(read_bool, R"("a\"b\\c\n\t\u0001")"),
            R"(invalid type: string "a\"b\\c\n\t\u{1}", expected a boolean)");
  // C1 controls are escaped like C0 ones; the letters around them are not.
  EXPECT_EQ(read_error_of(read_bool, R"("\u0080é\u009fx\u00a0")"),
            "invalid type: string \"\\u{80}é\\u{9f}x\u00a0\", expected a boolean");
}

TEST(FieldTypes, AcceptOnlyTheirOwnJsonKinds) {
  // The two wordings separate two faults. "Invalid type" is a value of another kind, which
  // includes 3.0 and the string "3"; "invalid value" is an integer outside the range, such as -1
  // or 4294967296.
  const ErrorCase u32_cases[] = {
      {"3", ""},
      {"0", ""},
      {"4294967295", ""},
      {"3.0", "invalid type: floating point `3.0`, expected u32"},
      {"2.5", "invalid type: floating point `2.5`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {R"("3")", R"(invalid type: string "3", expected u32)"},
  };
  for (const auto& c : u32_cases) EXPECT_EQ(read_error_of(read_u32, c.json), c.error) << c.json;

  // The same split with the narrower range of 0 to 255.
  const ErrorCase u8_cases[] = {
      {"255", ""},
      {"256", "invalid value: integer `256`, expected u8"},
      {"-1", "invalid value: integer `-1`, expected u8"},
      {"2.0", "invalid type: floating point `2.0`, expected u8"},
  };
  for (const auto& c : u8_cases) EXPECT_EQ(read_error_of(read_u8, c.json), c.error) << c.json;

  // A required number does not accept null; that is left to optional fields.
  EXPECT_EQ(read_error_of(read_f32, "null"), "invalid type: null, expected f32");
  EXPECT_EQ(read_error_of(read_f32, R"("10")"), R"(invalid type: string "10", expected f32)");
  EXPECT_EQ(read_error_of(read_bool, R"("true")"), R"(invalid type: string "true", expected a boolean)");
  // Neither 1 nor "true" is converted to a boolean.
  EXPECT_EQ(read_error_of(read_bool, "1"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(read_error_of(read_string_list, "{}"), "invalid type: map, expected a sequence");
  // The bad element is reported by itself, without its index in the list.
  EXPECT_EQ(read_error_of(read_string_list, R"(["a",5])"), "invalid type: integer `5`, expected a string");
  EXPECT_TRUE(read_ok(read_string_list, "[]").empty());
}

TEST(FieldTypes, F32RoundsToTheNearestFloat) {
  // Whole numbers are accepted for a float field, so callers may send 12 instead of 12.0.
  EXPECT_EQ(read_ok(read_f32, "12"), 12.0f);
  EXPECT_EQ(read_ok(read_f32, "-45"), -45.0f);
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes to
  // the even one.
  EXPECT_EQ(read_ok(read_f32, "16777217"), 16777216.0f);
  EXPECT_EQ(read_ok(read_f32, "0.1"), 0.1f);
  // A number too large for a float becomes infinity and is not an error, so code behind the reader
  // can meet infinite values.
  EXPECT_EQ(read_ok(read_f32, "1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_ok(read_f32, "-1e39"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_ok(read_f32, "3.4028235e38"), std::numeric_limits<float>::max());
  // Around the point halfway between the largest float and 2^128.
  EXPECT_EQ(read_ok(read_f32, "3.4028235677e38"), std::numeric_limits<float>::max());
  // The halfway point is about 3.40282356780e38, a little above the value in the check before and
  // a little below this one. That one rounds down to the largest float, this one up to infinity.
  EXPECT_EQ(read_ok(read_f32, "3.4028235678e38"), std::numeric_limits<float>::infinity());
}

TEST(RecordForms, ObjectAndArrayFormsReadTheSameRecord) {
  // The keys are deliberately out of declaration order, since an object is matched by name. The
  // array below depends on position: title, author, subject, keywords.
  const auto a =
      read_ok(read_update_metadata_input, R"({"keywords":"k","title":"t","subject":"s","author":"a"})");
  const auto b = read_ok(read_update_metadata_input, R"(["t","a","s","k"])");
  for (const auto& m : {a, b}) {
    EXPECT_EQ(m.title, "t");
    EXPECT_EQ(m.author, "a");
    EXPECT_EQ(m.subject, "s");
    EXPECT_EQ(m.keywords, "k");
  }
}

TEST(RecordForms, ErrorTextsFollowTheReadingOrder) {
  // An object is read in sorted key order, and absent fields are looked for afterwards. With
  // subject 5 and author true, "author" sorts first, so the boolean is reported. An array is read
  // from the front: ["t",1] fails on the 1 before its length matters, and surplus elements are
  // counted but not examined, so "x" and [] give the same message. [1,2,3] is held as bytes, yet
  // its first element is described as an ordinary integer.
  const ErrorCase cases[] = {
      // Unknown keys are skipped unread, also ones that differ only in case.
      {R"({"title":"t","author":"a","subject":"s","keywords":"k","extra":{"x":[1]}})", ""},
      {R"({"Title":"t","author":"a","subject":"s","keywords":"k"})", "missing field `title`"},
      // Missing fields: the first in declaration order.
      {R"({"subject":"s"})", "missing field `title`"},
      {R"({"title":"t","author":"a"})", "missing field `subject`"},
      // A faulty entry is reported before any missing field, the lowest key first.
      {R"({"subject":5,"author":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"title":null})", "invalid type: null, expected a string"},
      // Neither object nor array.
      {"null", "invalid type: null, expected struct UpdateMetadataInput"},
      {R"("t")", R"(invalid type: string "t", expected struct UpdateMetadataInput)"},
      {"4", "invalid type: integer `4`, expected struct UpdateMetadataInput"},
      {"true", "invalid type: boolean `true`, expected struct UpdateMetadataInput"},
      // Array form: a wrong element before a missing one, a surplus last.
      {"[]", "invalid length 0, expected struct UpdateMetadataInput with 4 elements"},
      {R"(["t","a","s"])", "invalid length 3, expected struct UpdateMetadataInput with 4 elements"},
      {R"(["t",1])", "invalid type: integer `1`, expected a string"},
      {R"(["t","a","s","k","x"])", "invalid length 5, expected fewer elements in array"},
      {R"(["t","a","s","k",[]])", "invalid length 5, expected fewer elements in array"},
      {"[1,2,3]", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_update_metadata_input, c.json), c.error) << c.json;
}

TEST(RecordForms, OptionalFieldsAreNoneWhenAbsentOrNull) {
  // text is the one required field here; the other three may be left out.
  const auto absent = read_ok(read_export_page_payload, R"({"text":"p"})");
  const auto nulls =
      read_ok(read_export_page_payload, R"({"text":"p","imageDataUrl":null,"widthPx":null,"heightPx":null})");
  // The record does not keep the difference between an absent field and an explicit null.
  for (const auto& p : {absent, nulls}) {
    EXPECT_EQ(p.text, "p");
    EXPECT_FALSE(p.image_data_url);
    EXPECT_FALSE(p.width_px);
    EXPECT_FALSE(p.height_px);
  }
  // In the array form an optional element must still be there.
  EXPECT_EQ(read_error_of(read_export_page_payload, R"(["p",null,null])"),
            "invalid length 3, expected struct ExportPagePayload with 4 elements");
}

TEST(RecordForms, NestedFaultsReportTheInnermostMessageAlone) {
  // Points may mix object and array form. The third one is at fault, and its message comes up
  // through the list and the item without a path, index or field name added.
  const char* item = R"({"id":"a","page":1,"kind":"ink","x":0,"y":0,"width":1,"height":1,"color":"#000000",
                         "points":[{"x":0.1,"y":0.2},[0.3,0.4],{"x":"bad","y":0}]})";
  EXPECT_EQ(read_error_of(read_annotation_item, item), R"(invalid type: string "bad", expected f32)");
}

TEST(Pairs, ReadAsTwoElementArrays) {
  // A pair has to be an array of exactly two, so an object with the same content is refused. The
  // elements are read before the length is judged: [2] has a good first element and then fails
  // with length 1, while [2.0,[]] already fails on its page number. Page 0 is accepted, as the
  // reader applies only the limits of u32. An empty outer list is valid.
  const ErrorCase cases[] = {
      {"[]", ""},
      {R"([[1,[]],[3,[{"text":"a","x":0,"y":0,"width":1,"height":1}]]])", ""},
      {"{}", "invalid type: map, expected a sequence"},
      {R"([{"page":1,"boxes":[]}])", "invalid type: map, expected a tuple of size 2"},
      {R"([5])", "invalid type: integer `5`, expected a tuple of size 2"},
      {"[[]]", "invalid length 0, expected a tuple of size 2"},
      {"[[2]]", "invalid length 1, expected a tuple of size 2"},
      {"[[2,[],5]]", "invalid length 3, expected fewer elements in array"},
      {"[[2.0,[]]]", "invalid type: floating point `2.0`, expected u32"},
      {"[[-2,[]]]", "invalid value: integer `-2`, expected u32"},
      {"[[0,[]]]", ""},
      {"[[1,{}]]", "invalid type: map, expected a sequence"},
      {"[[1,[5]]]", "invalid type: integer `5`, expected struct OcrLineBox"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_ocr_page_boxes, c.json), c.error) << c.json;
}

}  // namespace
}  // namespace rz::payload
