#pragma once
// A presentation laid out by the page: picture slides (a rendered PDF page)
// and slides of a title with bullet lines, all of the first slide's size.

#include <cstdint>
#include <string>
#include <vector>

#include "payload/records/export.h"

namespace rz::engine {

// Slide size in EMU from the first slide's points: at least 200 points and at
// most the largest PDF page each way, then scaled down, proportions kept,
// to PowerPoint's largest slide (4032 points) when beyond it.
struct SlideSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
SlideSize structured_slide_size(float width_pt, float height_pt);

// Where a picture slide's picture goes: the whole slide when its own shape is
// within 1 % of the slide's, else fitted inside it, proportions kept, centred.
struct PictureFrame {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};
PictureFrame picture_frame(const SlideSize& slide, float width_pt, float height_pt);

// Writes the presentation and returns the number of slides. No slides:
// EngineError::invalid "No slides provided for PowerPoint export". Every
// picture is decoded (EngineError::base64) before the target is touched.
std::uint32_t write_structured_pptx(const std::vector<payload::PptxSlideInput>& slides,
                                    const std::string& output_path);

}  // namespace rz::engine
