// Recognising page images through the OCR bridge, as the OCR commands call it.

#include "pdf_engine/ocr/ocr_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/data_url.h"
#include "support/engine_errors.h"
#include "support/text_page.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using payload::OcrLineBox;

// Both the text drawn on the test page and the text expected back, so a change here alters the two
// together.
const std::vector<std::string> kLines = {"HELLO WORLD FROM RECOGNITION", "Second line of text 2024"};

// The height must match the 300 by which expect_page_lines divides. At 150 dpi it gives 300 / 72 *
// 150 = 625 pixels.
test::TextPageLayout small_page() {
  test::TextPageLayout layout;
  layout.height_pt = 300;
  return layout;
}

// Rendered once: 1240 x 625 pixels at 150 dpi.
const Bytes& page_png() {
  // A function-local static is built on the first call, safely even with several threads. The
  // image is shared by the tests, so one that needs to change it works on a copy.
  static const Bytes png = test::render_text_page_png(kLines, small_page(), 150);
  return png;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into a string before the change, since setenv may invalidate the
  // pointer getenv returned. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // A variable that was not set before is removed again, not left as an empty one.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Kept as a bare pointer, so the name must outlive the object; the callers pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Checks lines against the layout of small_page. Boxes are fractions of the page measured from its
// top left corner, hence the division by 595 and 300 points. A wrong line count leaves this helper
// at once, before lines[1] is touched.
void expect_page_lines(const std::vector<OcrLineBox>& lines) {
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, kLines[0]);
  EXPECT_EQ(lines[1].text, kLines[1]);
  // These are 54 / 300 = 0.18 and 94 / 300 = 0.313.
  const float line_top[] = {(72.0f - 18) / 300, (112.0f - 18) / 300};  // baseline minus cap height
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const OcrLineBox& box = lines[static_cast<std::size_t>(i)];
    for (float v : {box.x, box.y, box.width, box.height}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
    EXPECT_NEAR(box.x, 72.0f / 595, 0.01f);
    EXPECT_NEAR(box.y, line_top[i], 0.02f);
    EXPECT_GT(box.width, 0.4f);
    EXPECT_LT(box.x + box.width, 0.95f);
    EXPECT_NEAR(box.height, 18.0f / 300, 0.03f);  // Helvetica capitals and digits at 24 points
  }
}

TEST(OcrBridge, RecognisesLinesTopToBottomWithBoxesWhereTheTextIs) {
  const std::vector<OcrLineBox> lines = ocr_image_lines(test::data_url(page_png()));
  expect_page_lines(lines);
  EXPECT_LT(lines[0].y, lines[1].y);
  // The text form joins the lines with a newline and has none at the end.
  EXPECT_EQ(ocr_image_text(test::data_url(page_png())), kLines[0] + "\n" + kLines[1]);
}

TEST(OcrBridge, TransparentBackgroundRecognisesLikeWhite) {
  // Black text whose background is fully transparent black: only compositing
  // onto white makes the text readable.
  const DecodedImage page = image_to_rgb8(decode_image_bytes(page_png()));
  DecodedImage ink;
  ink.width = page.width;
  ink.height = page.height;
  ink.layout = PixelLayout::Rgba;
  ink.pixels.resize(std::size_t{page.width} * page.height * 4, 0);
  for (std::size_t i = 0; i < std::size_t{page.width} * page.height; ++i) {
    // The colour stays black and the darkness moves into alpha: black 0 becomes 255, white 255
    // becomes 0, an edge pixel of 100 becomes 155. Over white that gives 255 - 155 = 100 again, so
    // the composited page equals the original.
    ink.pixels[i * 4 + 3] = static_cast<std::uint8_t>(255 - page.pixels[i * 3]);
  }
  const std::vector<OcrLineBox> lines = ocr_image_lines(test::data_url(encode_png(ink)));
  expect_page_lines(lines);
}

TEST(OcrBridge, AnImageWithoutTextGivesNoLines) {
  DecodedImage blank;
  blank.width = 400;
  blank.height = 300;
  blank.layout = PixelLayout::Gray;
  blank.pixels.assign(400 * 300, 255);
  // The data URL prefix is optional: text without a comma is decoded whole.
  const std::string base64 = test::base64_encode(encode_png(blank));
  EXPECT_TRUE(ocr_image_lines(base64).empty());
  EXPECT_EQ(ocr_image_text(base64), "");
}

TEST(OcrBridge, FailuresCarryTheirPrefixes) {
  // The offset counts from the start of the data after the comma; 64 is the character code of @.
  EXPECT_EQ(rz::test::engine_error_of([] { ocr_image_lines("data:image/png;base64,@@@@"); }),
            "Base64 decode error: Invalid symbol 64, offset 0.");
  // Valid base64 that holds no image, so the failure comes one step later than in the case above.
  const std::string garbage =
      test::data_url(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_EQ(rz::test::engine_error_of([&] { ocr_image_text(garbage); }),
            "Invalid operation: OCR image decode error: The image format could not be determined");
  // The first 200 bytes keep the PNG signature. The format is therefore recognised and the PNG
  // decoder itself fails.
  Bytes truncated = page_png();
  truncated.resize(200);
  // rfind with position 0 gives 0 just when the message starts with this prefix; the decoder's own
  // words after it are left open.
  EXPECT_EQ(rz::test::engine_error_of([&] {
              ocr_image_lines(test::data_url(truncated));
            }).rfind("Invalid operation: OCR image decode error: PNG decode error: ", 0),
            0u);
}

TEST(OcrBridge, MissingLanguageDataMakesTheEngineUnavailable) {
  test::TempDir empty;
  // Declared after the directory, so it is destroyed first and the variable is restored before the
  // directory goes. The test needs the variable to be honoured even if recognition has already run
  // in this process.
  ScopedEnv prefix("TESSDATA_PREFIX", empty.path().c_str());
  EXPECT_EQ(
      rz::test::engine_error_of([] { ocr_image_lines(test::data_url(page_png())); }),
      "Invalid operation: OCR engine is unavailable (ensure at least 1 OCR language pack is installed, e.g. "
      "tesseract-ocr-eng): no Tesseract language data \"eng.traineddata\" in " +
          empty.path().string());
}

TEST(OcrBridge, ProfileLanguagesWithoutDataFallBackToEnglish) {
  // LC_ALL takes precedence over LANG and the other locale variables, so the machine's own
  // settings do not matter here.
  ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(ocr_image_text(test::data_url(page_png())), kLines[0] + "\n" + kLines[1]);
}

TEST(OcrBridge, CallsMayRunAtTheSameTime) {
  // Declared before the futures on purpose: a future from std::async waits for its thread when
  // destroyed, so the captured url outlives the calls even if the test ends early.
  const std::string url = test::data_url(page_png());
  std::vector<std::future<std::vector<OcrLineBox>>> calls;
  // Without launch::async the library may defer a call until get(), and the three would then run
  // one after another.
  for (int i = 0; i < 3; ++i)
    calls.push_back(std::async(std::launch::async, [&] { return ocr_image_lines(url); }));
  for (auto& call : calls) expect_page_lines(call.get());
}

// The rectangles are x, y, width and height in pixels.
platform::OcrTextLine line(std::string text, std::vector<platform::OcrRect> words) {
  return {std::move(text), std::move(words)};
}

TEST(OcrLineBoxes, UnionAndNormalisationFollowTheRules) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<platform::OcrTextLine> lines = {
      line("two words", {{100, 50, 200, 40}, {320, 45, 100, 50}}),
      line("tiny", {{1999, 0, 1, 1}}),                              // touches the right edge
      line(" \t\u3000 ", {{10, 10, 100, 20}}),                      // blank text: dropped
      line("no words", {}),                                         // no box: dropped
      line("flat", {{10, 10, 100, 0}}),                             // zero height: dropped
      line("nan", {{nan, 10, 5, 5}, {20, 10, 80, 10}}),             // the NaN leaves its bound alone
      line("two words", {{100, 50, 200, 40}, {320, 45, 100, 50}}),  // duplicates stay
      line("outside", {{-50, 990, 4000, 30}}),
  };
  const std::vector<OcrLineBox> boxes = line_boxes_from_recognised_lines(lines, 2000, 1000);
  // Eight lines go in; the blank one, the one without words and the flat one drop out.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "two words");
  // The union spans x 100 to 420 and y 45 to 95. On 2000 by 1000 pixels that is x 0.05, y 0.045,
  // width 320 / 2000 = 0.16 and height 50 / 1000 = 0.05.
  EXPECT_FLOAT_EQ(boxes[0].x, 0.05f);
  EXPECT_FLOAT_EQ(boxes[0].y, 0.045f);
  EXPECT_FLOAT_EQ(boxes[0].width, 0.16f);
  EXPECT_FLOAT_EQ(boxes[0].height, 0.05f);

  EXPECT_EQ(boxes[1].text, "tiny");
  // One pixel would be 0.0005 wide and 0.001 high; both are raised to a minimum. The box starts at
  // 0.9995 and is not moved back, so it ends past the right edge.
  EXPECT_FLOAT_EQ(boxes[1].width, 0.01f);
  EXPECT_FLOAT_EQ(boxes[1].height, 0.008f);
  EXPECT_GT(boxes[1].x + boxes[1].width, 1.0f);

  EXPECT_EQ(boxes[2].text, "nan");
  // The bounds come from the second word alone, x 20 to 100: 20 / 2000 = 0.01 and 80 / 2000 =
  // 0.04.
  EXPECT_FLOAT_EQ(boxes[2].x, 0.01f);
  EXPECT_FLOAT_EQ(boxes[2].width, 0.04f);

  EXPECT_EQ(boxes[3].text, "two words");
  EXPECT_EQ(boxes[4].text, "outside");
  // The left bound of -50 is cut to 0 and the width is held to the full page.
  EXPECT_FLOAT_EQ(boxes[4].x, 0.0f);
  EXPECT_FLOAT_EQ(boxes[4].y, 0.99f);
  EXPECT_FLOAT_EQ(boxes[4].width, 1.0f);
}

// A size of zero would divide by zero; taken as 1, it leaves the pixel values as they are.
TEST(OcrLineBoxes, AnEmptyPixelSizeCountsAsOne) {
  const auto boxes = line_boxes_from_recognised_lines({line("x", {{0, 0, 0.5f, 0.25f}})}, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FLOAT_EQ(boxes[0].width, 0.5f);
  EXPECT_FLOAT_EQ(boxes[0].height, 0.25f);
}

}  // namespace
}  // namespace rz::engine
