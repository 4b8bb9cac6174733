/*
 * Checks OCR line boxes in both directions: the text written for them, the record read back from
 * it, and the errors for input that does not fit. The round trip joins the two sides, passing the
 * output of JsonWriter straight to the reader. The last test reads boxes grouped by page, given as
 * a list of pairs.
 */
#include <gtest/gtest.h>

#include <limits>

#include "payload/records/ocr_line_box_json.h"
#include "read_helpers.h"

namespace rz::payload {
namespace {

using testing::ErrorCase;
using testing::read_error_of;
using testing::read_ok;

TEST(OcrLineBoxJson, WritesKeysInOrderWithShortestFloats) {
  const OcrLineBox boxes[] = {{"Hello \"you\"", 0.25f, 0.5f, 0.01f, 0.008f},
                              {"x", 1.0f, 0.0f, std::numeric_limits<float>::infinity(), 1.0f}};
  EXPECT_EQ(write_ocr_line_boxes(boxes),
            R"([{"text":"Hello \"you\"","x":0.25,"y":0.5,"width":0.01,"height":0.008},)"
            R"({"text":"x","x":1.0,"y":0.0,"width":null,"height":1.0}])");
  // No boxes still give a valid empty array.
  EXPECT_EQ(write_ocr_line_boxes({}), "[]");
}

TEST(OcrLineBoxJson, WrittenBoxesReadBackUnchanged) {
  // These values need many digits or are very small. The shortest text of a float reads back as
  // the same float, so the comparisons below can be exact.
  const OcrLineBox box{"línea 1", 0.123456789f, 1e-7f, 0.3333333f, 0.9999999f};
  JsonWriter w;
  write_ocr_line_box(w, box);
  const OcrLineBox back = read_ok(read_ocr_line_box, w.take());
  EXPECT_EQ(back.text, box.text);
  EXPECT_EQ(back.x, box.x);
  EXPECT_EQ(back.y, box.y);
  EXPECT_EQ(back.width, box.width);
  EXPECT_EQ(back.height, box.height);
}

TEST(OcrLineBoxJson, ReaderErrorTexts) {
  // The first case shows that the array form is accepted. With four good elements the fault is the
  // length, whereas the object form names the missing field.
  const ErrorCase cases[] = {
      {R"(["t",0.1,0.2,0.3,0.4])", ""},
      {R"({"text":"t","x":0,"y":0,"width":1})", "missing field `height`"},
      {R"({"x":0})", "missing field `text`"},
      {R"({"text":5,"x":0,"y":0,"width":1,"height":1})", "invalid type: integer `5`, expected a string"},
      {R"(["t",0.1,0.2,0.3])", "invalid length 4, expected struct OcrLineBox with 5 elements"},
      {"null", "invalid type: null, expected struct OcrLineBox"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_of(read_ocr_line_box, c.json), c.error) << c.json;
}

TEST(OcrLineBoxJson, PageBoxesKeepOrderAndRepeats) {
  // The pages form a list and not a map, so page 3 may occur twice and neither entry replaces the
  // other or is moved. Within one page, boxes in array and object form may be mixed.
  const auto pairs =
      read_ok(read_ocr_page_boxes,
              R"([[3,[["a",0,0,1,1],{"text":"b","x":0,"y":0,"width":1,"height":1}]],[1,[]],[3,[]]])");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].page, 3u);
  ASSERT_EQ(pairs[0].boxes.size(), 2u);
  EXPECT_EQ(pairs[0].boxes[1].text, "b");
  EXPECT_EQ(pairs[1].page, 1u);
  EXPECT_TRUE(pairs[1].boxes.empty());
  EXPECT_EQ(pairs[2].page, 3u);
}

}  // namespace
}  // namespace rz::payload
