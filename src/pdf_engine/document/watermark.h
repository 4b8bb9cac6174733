#pragma once
// A line of translucent, rotated text across the middle of pages.

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/document/stamp_text.h"
#include "payload/records/options.h"

namespace rz::engine {

// Stamps the watermark on every page the option's range selects (every page
// when it is absent or blank; a page listed twice is stamped twice) and writes
// the result to `output_path`. Returns the number of stampings. Each stamping
// gets its own graphics state under a name the page does not use yet, so
// earlier watermarks keep their opacity.
std::uint32_t add_watermark_file(const std::string& input_path, const std::string& output_path,
                                 const rz::payload::WatermarkOptions& options);

// The content stream of one watermark centred on `box`, drawn with the
// graphics state `graphics_state`. The angle is counted counter-clockwise as
// the user sees the page, which the page's `rotation` turns clockwise. With
// `unicode`, a text Helvetica cannot show is drawn from the embedded Unicode
// faces; without it, such characters show as "?".
std::string watermark_content(std::string_view graphics_state, const rz::payload::WatermarkOptions& options,
                              const PageBox& box, int rotation, const UnicodeStamp* unicode = nullptr);

// Font size and opacity as drawn.
float clamped_watermark_font_size(float font_size);
float clamped_watermark_opacity(float opacity);

}  // namespace rz::engine
