#pragma once
// Text recognition of one bitmap with Tesseract, standing in for the desktop
// OCR engine behind the OCR commands. One engine per call: an engine is not
// shared between threads, and separate engines may run at the same time.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rz::platform {

// A word's box in pixels of the bitmap.
struct OcrRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// One line in the engine's reading order: its words' texts joined by single
// spaces, and the words' boxes.
struct OcrTextLine {
  std::string text;
  std::vector<OcrRect> words;
};

// 8-bit grey (1 channel) or RGB (3 channels), rows from the top, no padding.
struct OcrBitmap {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 3;
};

class OcrError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OcrEngine {
 public:
  // The first of the user's languages (see user_profile_ocr_languages) that
  // loads; nullptr when none does.
  static std::unique_ptr<OcrEngine> try_create_from_user_profile_languages();
  // Throws OcrError when the language's data is missing or does not load.
  static std::unique_ptr<OcrEngine> create_for_language(const std::string& code);

  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  const std::string& language() const;

  // Recognises the bitmap with automatic page layout. Throws OcrError when the
  // engine fails or the deadline passes before recognition ends.
  std::vector<OcrTextLine> recognise(const OcrBitmap& bitmap, std::chrono::milliseconds deadline);

 private:
  struct State;
  explicit OcrEngine(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace rz::platform
