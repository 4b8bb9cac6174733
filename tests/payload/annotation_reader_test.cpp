/*
 * Checks that annotation JSON is read into AnnotationItem records with the right fields, or
 * refused with an exact error text. Each test hands a reader function and a JSON text to read_ok
 * or read_error_of and compares the outcome. Several tests build their record with item(), which
 * puts braces around a shared set of required keys. Error texts are compared whole, so rewording a
 * message in the reader breaks these tests.
 */
#include <gtest/gtest.h>

#include "payload/records/annotation_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

// Left without braces so that item() can append further keys. The fractions are powers of two, so
// the float comparisons below are exact.
constexpr const char* kRequired =
    R"("id":"u-1","page":2,"kind":"rect","x":0,"y":0.25,"width":0.5,"height":0.125,"color":"#ff0000")";

// The comma goes in only when extra holds something, as a trailing comma is not valid JSON. Pass
// extra as bare members, for example "bold":true, not as an object.
std::string item(const std::string& extra = "") {
  return "{" + std::string(kRequired) + (extra.empty() ? "" : "," + extra) + "}";
}

TEST(AnnotationItemReader, RequiredKeysAloneLeaveEveryOptionNone) {
  const AnnotationItem a = read_ok(read_annotation_item, item());
  EXPECT_EQ(a.id, "u-1");
  EXPECT_EQ(a.page, 2u);
  EXPECT_EQ(a.kind, "rect");
  EXPECT_EQ(a.x, 0.0f);
  EXPECT_EQ(a.y, 0.25f);
  EXPECT_EQ(a.width, 0.5f);
  EXPECT_EQ(a.height, 0.125f);
  EXPECT_EQ(a.color, "#ff0000");
  // A single option that holds a value, even false or 0, makes this fail.
  EXPECT_FALSE(a.opacity || a.stroke_width || a.text || a.font_size || a.font_family || a.bold || a.italic ||
               a.underline || a.opaque_bg || a.bg_color || a.original_text || a.orig_x || a.orig_y ||
               a.orig_width || a.orig_height || a.text_align || a.rotation || a.points || a.image_data);
}

TEST(AnnotationItemReader, ReadsEveryFieldInBothForms) {
  // uiOnly has no matching field and must be skipped without an error. The points mix both forms
  // too: {"x":0.1,"y":0.2} and [0.3,0.4].
  const std::string object = item(
      R"("opacity":0.5,"strokeWidth":2,"text":"Hi","fontSize":14,"fontFamily":"Arial","bold":true,
         "italic":false,"underline":true,"opaqueBg":false,"bgColor":"#ffffff","originalText":"old",
         "origX":0.1,"origY":0.2,"origWidth":0.3,"origHeight":0.4,"textAlign":"center","rotation":90,
         "points":[{"x":0.1,"y":0.2},[0.3,0.4]],"imageData":"data:image/png;base64,AAAA","uiOnly":{"k":1})");
  // Without keys, position alone decides the field: 8 required values, then 19 options, 27 in all.
  const std::string array =
      R"(["u-1",2,"rect",0,0.25,0.5,0.125,"#ff0000",0.5,2,"Hi",14,"Arial",true,false,true,false,"#ffffff",
          "old",0.1,0.2,0.3,0.4,"center",90,[{"x":0.1,"y":0.2},[0.3,0.4]],"data:image/png;base64,AAAA"])";
  for (const auto& json : {object, array}) {
    const AnnotationItem a = read_ok(read_annotation_item, json);
    EXPECT_EQ(a.opacity, 0.5f);
    EXPECT_EQ(a.stroke_width, 2.0f);
    EXPECT_EQ(a.text, "Hi");
    EXPECT_EQ(a.font_size, 14.0f);
    EXPECT_EQ(a.font_family, "Arial");
    EXPECT_EQ(a.bold, true);
    // An empty optional does not equal false, so this also proves that the key was read.
    EXPECT_EQ(a.italic, false);
    EXPECT_EQ(a.underline, true);
    EXPECT_EQ(a.opaque_bg, false);
    EXPECT_EQ(a.bg_color, "#ffffff");
    EXPECT_EQ(a.original_text, "old");
    EXPECT_EQ(a.orig_x, 0.1f);
    EXPECT_EQ(a.orig_y, 0.2f);
    EXPECT_EQ(a.orig_width, 0.3f);
    EXPECT_EQ(a.orig_height, 0.4f);
    EXPECT_EQ(a.text_align, "center");
    EXPECT_EQ(a.rotation, 90.0f);
    // The two ASSERT checks end the test before a missing or short list is dereferenced.
    ASSERT_TRUE(a.points);
    ASSERT_EQ(a.points->size(), 2u);
    EXPECT_EQ((*a.points)[1].x, 0.3f);
    EXPECT_EQ((*a.points)[1].y, 0.4f);
    EXPECT_EQ(a.image_data, "data:image/png;base64,AAAA");
  }
}

// Only types and presence are checked on reading, so code that uses a record cannot rely on the
// reader for ranges: page 0, an unknown kind and a negative height all pass.
TEST(AnnotationItemReader, ValuesAreNotJudged) {
  const AnnotationItem a = read_ok(
      read_annotation_item,
      R"({"id":"","page":0,"kind":"unknown","x":-3,"y":7,"width":0,"height":-1,"color":"red","points":[]})");
  EXPECT_EQ(a.page, 0u);
  EXPECT_EQ(a.x, -3.0f);
  // An empty array gives a list that is present but has no points, unlike an option left out.
  ASSERT_TRUE(a.points);
  EXPECT_TRUE(a.points->empty());
}

TEST(AnnotationItemReader, ErrorTexts) {
  // In an object, a wrong type is reported before a missing key: {"page":1.0} also lacks id but
  // fails on page. Key names are case-sensitive, so "Page" leaves page missing. Arrays are read
  // from the front: [1,2] fails on its first element before its length is judged, while 26 and 28
  // well-typed elements fall just either side of 27.
  const ErrorCase cases[] = {
      {"{}", "missing field `id`"},
      {R"({"id":"a","kind":"k"})", "missing field `page`"},
      {R"({"id":"a","page":1,"kind":"k","x":0,"y":0,"width":1,"height":1})", "missing field `color`"},
      {R"({"Page":1,"id":"a","kind":"k","x":0,"y":0,"width":1,"height":1,"color":"c"})",
       "missing field `page`"},
      {R"({"page":1.0})", "invalid type: floating point `1.0`, expected u32"},
      // Several faults: the lowest key wins (page sorts before x).
      {R"({"x":"no","page":"no"})", R"(invalid type: string "no", expected u32)"},
      {"5", "invalid type: integer `5`, expected struct AnnotationItem"},
      {"[1,2]", "invalid type: integer `1`, expected a string"},
      {"[]", "invalid length 0, expected struct AnnotationItem with 27 elements"},
      {R"(["a",1,"k",0,0,1,1,"c",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,
          null,null,null])",
       "invalid length 26, expected struct AnnotationItem with 27 elements"},
      {R"(["a",1,"k",0,0,1,1,"c",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,
          null,null,null,null,null])",
       "invalid length 28, expected fewer elements in array"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_annotation_item, c.json), c.error) << c.json;

  // Entries hold only the extra members; item() supplies the required keys in the loop, so no
  // missing key can hide the fault under test.
  const ErrorCase field_cases[] = {
      {R"("bold":"true")", R"(invalid type: string "true", expected a boolean)"},
      {R"("points":{})", "invalid type: map, expected a sequence"},
      {R"("points":[[0.5]])", "invalid length 1, expected struct AnnotationPoint with 2 elements"},
      {R"("points":[[0.5,0.5,0]])", "invalid length 3, expected fewer elements in array"},
      {R"("points":[{"x":1}])", "missing field `y`"},
      {R"("points":["p"])", R"(invalid type: string "p", expected struct AnnotationPoint)"},
      {R"("opacity":null,"points":null,"text":null)", ""},
  };
  for (const auto& c : field_cases)
    EXPECT_EQ(read_error_of(read_annotation_item, item(c.json)), c.error) << c.json;
}

TEST(AnnotationItemReader, ListOfItems) {
  EXPECT_TRUE(read_ok(read_annotation_items, "[]").empty());
  EXPECT_EQ(read_ok(read_annotation_items, "[" + item() + "," + item() + "]").size(), 2u);
  // One bad element fails the whole list, and the message is that element's own, without its
  // index.
  EXPECT_EQ(read_error_of(read_annotation_items, "[" + item() + ",true]"),
            "invalid type: boolean `true`, expected struct AnnotationItem");
  EXPECT_EQ(read_error_of(read_annotation_items, "{}"), "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace rz::payload
