#pragma once
// Recognises the text of one page image (a data URL, as the page sends it) and
// answers the lines with their boxes as fractions of the image, or the plain
// text of those lines. Each call makes its own OCR engine; calls may run at once.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payload/records/ocr_line_box.h"
#include "platform/ocr/tesseract_ocr.h"

namespace rz::engine {

// How long recognising one page may take before the call gives up.
inline constexpr std::chrono::seconds kOcrPageDeadline{120};

// Errors: EngineError::base64 for a bad data URL; EngineError::invalid with
// "OCR image decode error: ", "OCR engine is unavailable (...): " or
// "OCR recognition error: " followed by the cause.
std::vector<payload::OcrLineBox> ocr_image_lines(std::string_view data_url);

// The texts of ocr_image_lines joined by line feeds (none after the last).
std::string ocr_image_text(std::string_view data_url);

// Turns recognised lines into boxes: lines blank after trimming or without a
// word box of positive size are dropped; the box is the union of the word
// boxes, divided by the pixel size, clamped to 0..1, at least 0.01 wide and
// 0.008 high.
std::vector<payload::OcrLineBox> line_boxes_from_recognised_lines(
    const std::vector<platform::OcrTextLine>& lines, std::uint32_t pixel_width, std::uint32_t pixel_height);

}  // namespace rz::engine
