// Stamps and dates: one line of text, drawn upright as the user sees the page.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "pdf_engine/annotate/annotation_resources.h"
#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/annotate/mark_text.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/core/upper_case.h"

namespace rz::engine {
namespace {

// The smaller of two values; a value that is not a number loses.
float min_number(float a, float b) {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return std::min(a, b);
}

float clamp_number(float value, float low, float high) {
  return std::min(std::max(value, low), high);
}

void append_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// Today in the user's time zone, "YYYY-MM-DD".
std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string text = std::to_string(local.tm_year + 1900);
  text += '-';
  append_two_digits(text, local.tm_mon + 1);
  text += '-';
  append_two_digits(text, local.tm_mday);
  return text;
}

}  // namespace

DrawOutcome draw_stamp(DrawContext& c) {
  const std::u32string label = upper_case(c.item.text ? *c.item.text : std::string("APPROVED"));
  std::string label_utf8;
  for (const char32_t ch : label) append_utf8(label_utf8, ch);
  const float n = static_cast<float>(std::max<std::size_t>(label.size(), 1));
  const UprightBox b = seen_box(c);
  float size = clamp_number(min_number(b.h * 0.54f, b.w * 0.84f / (n * 0.68f)), 7.0f, 96.0f);
  const float lw = clamp_number(b.h * 0.06f, 1.2f, 4.5f);
  const std::string font = annotation_font_resource(c.state.document, c.frame.page, "Helvetica", true, false);
  const MarkFont face = mark_font("Helvetica-Bold", font, label_utf8);
  // Capitals of the bold face are wider than the size rule reckons: the word,
  // measured in its face, is made to fit inside the border and is centred by
  // its real width, as the window shows it, instead of running into the frame.
  const float unit = static_cast<float>(mark_text_width(face, label_utf8));
  const float room = b.w - 2.0f * (lw + 2.0f);
  if (unit > 0.0f && room > 0.0f) size = std::min(size, std::max(room / unit, 7.0f));
  const float tx = b.x + std::max(b.w - unit * size, 0.0f) * 0.5f;
  const float ty = b.y + (b.h - 0.72f * size) * 0.5f;
  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out, "q {:.3} {:.3} {:.3} RG {:.2} w {:.2} {:.2} {:.2} {:.2} re S {:.3} {:.3} {:.3} rg ",
                  {c.color.r, c.color.g, c.color.b, lw, b.x, b.y, b.w, b.h, c.color.r, c.color.g, c.color.b});
  append_mark_line(c, face, size, tx, ty, label_utf8);
  out += "Q\n";
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

DrawOutcome draw_date(DrawContext& c) {
  const std::string label = c.item.text ? *c.item.text : local_date_text();
  const float size = number_or(c.item.font_size, 12.0f);
  const UprightBox b = seen_box(c);
  const float ty = b.y + (b.h - size) * 0.5f + 2.0f;
  std::string& out = c.frame.content;
  open_upright(out, b);
  append_template(out, "q {:.3} {:.3} {:.3} rg ", {c.color.r, c.color.g, c.color.b});
  append_mark_line(c, mark_font("Helvetica", "QuorvaF1", label), size, b.x, ty, label);
  out += "Q\n";
  close_upright(out, b);
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
