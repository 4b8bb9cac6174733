/*
 * Draws one line of text across the middle of the selected pages and saves the result under the
 * output path. For each stamping, add_watermark_file puts a graphics state with the opacity into
 * the page's resources, then appends the stream built by watermark_content, which refers to that
 * state by name. One EmbeddedFonts serves the whole document; it is finished after the last
 * stamping and before the save.
 */
#include "pdf_engine/document/watermark.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/document/page_selection.h"
#include "pdf_engine/document/seen_orientation.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

constexpr std::string_view kStateName = "QuorvaWM";

// QuorvaWM, then QuorvaWM2, QuorvaWM3 ...: the first name the page's graphics
// states do not hold. Rebinding a used name would change the opacity of the
// watermark drawn with it before.
std::string free_state_name(const PdfObject& states) {
  std::string name(kStateName);
  for (unsigned n = 2; states.has(name); ++n) name = std::string(kStateName) + std::to_string(n);
  return name;
}

}  // namespace

// NaN is caught first because comparisons with it are false, so std::clamp would hand it back
// unchanged. The record's default of 0 is drawn at 10, and 200 at 140.
float clamped_watermark_font_size(float font_size) {
  return std::isnan(font_size) ? 10.0f : std::clamp(font_size, 10.0f, 140.0f);
}
float clamped_watermark_opacity(float opacity) {
  return std::isnan(opacity) ? 0.05f : std::clamp(opacity, 0.05f, 1.0f);
}

std::string watermark_content(std::string_view graphics_state, const rz::payload::WatermarkOptions& options,
                              const PageBox& box, int rotation, const UnicodeStamp* unicode) {
  const Rgb color = parse_hex_color(options.color);
  const float size = clamped_watermark_font_size(options.font_size);
  // Turning the baseline by the page's rotation counter-clockwise undoes the
  // clockwise turn of the display, so the angle holds as the user sees it.
  const float degrees = options.angle_deg + static_cast<float>(rotation);
  // An angle of 45 on a page shown turned by 90 gives a baseline at 135 degrees in user space.
  const float theta = degrees * (std::numbers::pi_v<float> / 180.0f);
  const float c = std::cos(theta), s = std::sin(theta);
  const StampedText text = stamped_text(unicode, options.text, size);
  const float half = text.width * 0.5f;
  // Steps back half the text's width along the baseline from the box's centre, so the middle of
  // the line lands there. On a 612 by 792 box at the origin, a text 200 wide at 45 degrees starts
  // at about (235.29, 325.29).
  const float x = box.x0 + (box.x1 - box.x0) * 0.5f - c * half;
  const float y = box.y0 + (box.y1 - box.y0) * 0.5f - s * half;

  std::string out = "q /";
  out += graphics_state;
  out += " gs ";
  append_fixed(out, color.r, 3);
  out += ' ';
  append_fixed(out, color.g, 3);
  out += ' ';
  append_fixed(out, color.b, 3);
  out += " rg BT ";
  // unicode_show selects its own faces, so a font is set here only for Helvetica.
  if (text.unicode_show.empty()) {
    out += "/QuorvaF1 ";
    append_fixed(out, size, 1);
    out += " Tf ";
  }
  // These four numbers of the rotation, then x and y, are the six operands of Tm.
  for (const float v : {c, s, -s, c}) {
    append_fixed(out, v, 4);
    out += ' ';
  }
  append_fixed(out, x, 2);
  out += ' ';
  append_fixed(out, y, 2);
  out += " Tm ";
  if (text.unicode_show.empty()) {
    out += '(';
    out += encode_pdf_text(options.text);
    out += ") Tj ";
  } else {
    out += text.unicode_show;
  }
  out += "ET Q\n";
  return out;
}

std::uint32_t add_watermark_file(const std::string& input_path, const std::string& output_path,
                                 const rz::payload::WatermarkOptions& options) {
  PdfDocument document = load_document_file(input_path);
  EmbeddedFonts fonts(document);
  auto pages = document.pages();
  const auto selection = selected_pages(options.page_range, static_cast<std::uint32_t>(pages.size()));
  const float alpha = clamped_watermark_opacity(options.opacity);

  std::uint32_t stamped = 0;
  for (const std::uint32_t number : selection) {
    if (number < 1 || number > pages.size()) continue;
    PdfObject& page = pages[number - 1];
    add_helvetica_font_resource(document, page);

    PdfObject state = PdfObject::dictionary();
    state.set("Type", PdfObject::name("ExtGState"));
    state.set("ca", PdfObject::real(alpha));
    state.set("CA", PdfObject::real(alpha));
    PdfObject states = own_resource_category(page, "ExtGState");
    // Looked up before this state is added, so a page listed twice gets a new name on the second
    // round.
    const std::string name = free_state_name(states);
    states.set(name, document.add_object(state));

    const UnicodeStamp unicode{fonts, page};
    append_page_content(document, page,
                        watermark_content(name, options, page_crop_box(page), seen_rotation(page), &unicode));
    ++stamped;
  }
  fonts.finish();
  save_document_to_path(document, output_path);
  return stamped;
}

}  // namespace rz::engine
