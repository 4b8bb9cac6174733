/*
 * Takes a page image from data URL to recognised lines: the URL becomes bytes, the bytes become
 * pixels flattened on white, and a newly made engine reads those pixels. The word rectangles of
 * each line are then merged into one box in fractions of the image. The plain text entry point
 * runs the same path and keeps only the texts. Image decoding, engine creation and recognition
 * each put their own prefix on the error, which shows the step that failed.
 */
#include "pdf_engine/ocr/ocr_bridge.h"

#include <cmath>
#include <limits>

#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"

namespace rz::engine {
namespace {

constexpr std::string_view kDecodeError = "OCR image decode error: ";
constexpr std::string_view kEngineUnavailable =
    "OCR engine is unavailable (ensure at least 1 OCR language pack is installed, e.g. tesseract-ocr-eng): ";
constexpr std::string_view kRecognitionError = "OCR recognition error: ";

// Bounds that a NaN leaves unchanged.
float lower(float bound, float value) {
  return std::isnan(value) ? bound : std::min(bound, value);
}
float upper(float bound, float value) {
  return std::isnan(value) ? bound : std::max(bound, value);
}
float clamp(float value, float low, float high) {
  return std::min(high, std::max(low, value));
}

DecodedImage decode_for_ocr(const Bytes& bytes) {
  try {
    // Transparent pixels would otherwise show their stored colour, often black.
    return composite_on_white(decode_image_bytes(bytes));
  } catch (const EngineError& error) {
    throw EngineError::invalid(std::string(kDecodeError) + error.message());
  }
}

// Tries the languages of the user's profile first and falls back to English when that yields no
// engine; the error is raised only if the fallback throws as well.
std::unique_ptr<platform::OcrEngine> make_engine() {
  if (auto engine = platform::OcrEngine::try_create_from_user_profile_languages()) return engine;
  try {
    return platform::OcrEngine::create_for_language("eng");
  } catch (const platform::OcrError& error) {
    throw EngineError::invalid(std::string(kEngineUnavailable) + error.what());
  }
}

}  // namespace

std::vector<payload::OcrLineBox> line_boxes_from_recognised_lines(
    const std::vector<platform::OcrTextLine>& lines, std::uint32_t pixel_width, std::uint32_t pixel_height) {
  // A size of 0 counts as 1, so the divisions below never divide by zero.
  const float pw = static_cast<float>(std::max<std::uint32_t>(pixel_width, 1));
  const float ph = static_cast<float>(std::max<std::uint32_t>(pixel_height, 1));
  constexpr float kLargest = std::numeric_limits<float>::max();
  std::vector<payload::OcrLineBox> boxes;
  for (const platform::OcrTextLine& line : lines) {
    if (trim_unicode_white_space(line.text).empty()) continue;
    // Starting values that real words replace. A line without words keeps them and is dropped by
    // the test after the loop.
    float min_x = kLargest, min_y = kLargest, max_right = 0, max_bottom = 0;
    for (const platform::OcrRect& word : line.words) {
      min_x = lower(min_x, word.x);
      min_y = lower(min_y, word.y);
      max_right = upper(max_right, word.x + word.width);
      max_bottom = upper(max_bottom, word.y + word.height);
    }
    if (!(min_x < kLargest && max_right > min_x && max_bottom > min_y)) continue;
    payload::OcrLineBox box;
    box.text = line.text;
    box.x = clamp(min_x / pw, 0.0f, 1.0f);
    box.y = clamp(min_y / ph, 0.0f, 1.0f);
    // Words spanning x 100 to 180 and 200 to 300 in an image 1000 pixels wide give x 0.1 and width
    // 0.2. A span of 4 pixels would give 0.004 and is raised to 0.01.
    box.width = std::min(1.0f, std::max(0.01f, (max_right - min_x) / pw));
    box.height = std::min(1.0f, std::max(0.008f, (max_bottom - min_y) / ph));
    boxes.push_back(std::move(box));
  }
  return boxes;
}

std::vector<payload::OcrLineBox> ocr_image_lines(std::string_view data_url) {
  const Bytes bytes = decode_data_url(data_url);
  const DecodedImage image = decode_for_ocr(bytes);
  std::unique_ptr<platform::OcrEngine> engine = make_engine();

  // Holds a pointer into `image`, which therefore has to stay alive until recognition returns.
  const platform::OcrBitmap bitmap{image.pixels.data(), image.width, image.height, image.channels()};
  std::vector<platform::OcrTextLine> lines;
  try {
    lines = engine->recognise(bitmap, kOcrPageDeadline);
  } catch (const platform::OcrError& error) {
    throw EngineError::invalid(std::string(kRecognitionError) + error.what());
  }
  return line_boxes_from_recognised_lines(lines, image.width, image.height);
}

std::string ocr_image_text(std::string_view data_url) {
  std::string text;
  for (const payload::OcrLineBox& line : ocr_image_lines(data_url)) {
    // Blank lines were dropped earlier, so `text` is empty only before the first line.
    if (!text.empty()) text += '\n';
    text += line.text;
  }
  return text;
}

}  // namespace rz::engine
