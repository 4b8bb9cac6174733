// Images and signatures: the picture of the mark's data URL as an RGB image
// XObject (with a grey soft mask when it has transparency), fitted into the
// mark's box as the user sees it with its proportions kept and centred there,
// as the viewer shows it, and turned by the mark's own rotation.
#include <cmath>
#include <numbers>

#include "pdf_engine/annotate/annotation_resources.h"
#include "pdf_engine/annotate/content_template.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/orientation.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

constexpr std::string_view kImagePrefix = "QuorvaImg";

PdfObject image_dictionary(const DecodedImage& image, const char* color_space) {
  PdfObject dict = PdfObject::dictionary();
  dict.set("Type", PdfObject::name("XObject"));
  dict.set("Subtype", PdfObject::name("Image"));
  dict.set("Width", PdfObject::integer(image.width));
  dict.set("Height", PdfObject::integer(image.height));
  dict.set("ColorSpace", PdfObject::name(color_space));
  dict.set("BitsPerComponent", PdfObject::integer(8));
  return dict;
}

// Adds the picture (and its soft mask) to the document; returns the image object.
PdfObject add_picture(rz::pdf::PdfDocument& document, DecodedImage image) {
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  std::string rgb(pixels * 3, '\0');
  std::string alpha(pixels, '\0');
  bool transparent = false;
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[i * 3] = static_cast<char>(image.pixels[i * 4]);
    rgb[i * 3 + 1] = static_cast<char>(image.pixels[i * 4 + 1]);
    rgb[i * 3 + 2] = static_cast<char>(image.pixels[i * 4 + 2]);
    alpha[i] = static_cast<char>(image.pixels[i * 4 + 3]);
    transparent = transparent || image.pixels[i * 4 + 3] != 255;
  }
  image.pixels = {};
  PdfObject dict = image_dictionary(image, "DeviceRGB");
  if (transparent) {
    const PdfObject mask = document.new_stream(std::move(alpha), image_dictionary(image, "DeviceGray"));
    dict.set("SMask", mask);
  }
  return document.new_stream(std::move(rgb), dict);
}

// The QuorvaImg number after the highest one the page already uses, so a
// picture of an earlier burn-in is never replaced (its content would then
// draw the new picture).
std::uint32_t next_free_image_number(const PdfObject& page, std::uint32_t counter) {
  const PdfObject xobjects = page_resource_category(page, "XObject");
  for (const auto& key : xobjects.keys()) {
    if (key.size() <= kImagePrefix.size() || key.compare(0, kImagePrefix.size(), kImagePrefix) != 0) continue;
    std::uint64_t value = 0;
    bool digits = true;
    for (std::size_t i = kImagePrefix.size(); i < key.size() && digits; ++i) {
      digits = key[i] >= '0' && key[i] <= '9';
      value = value * 10 + static_cast<std::uint64_t>(key[i] - '0');
      if (value >= 0xFFFFFFFFull) digits = false;
    }
    if (digits && value >= counter) counter = static_cast<std::uint32_t>(value + 1);
  }
  return counter;
}

// Row-vector matrices as in PDF: p' = p x M.
struct Matrix {
  double a, b, c, d, e, f;
};
Matrix multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

// Clockwise degrees as the user sees them, in 0..360.
double seen_rotation(const std::optional<float>& rotation) {
  if (!rotation || !std::isfinite(*rotation)) return 0;
  double degrees = std::fmod(static_cast<double>(*rotation), 360.0);
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

}  // namespace

DrawOutcome draw_picture(DrawContext& c) {
  if (!c.item.image_data) throw EngineError::invalid("Signature or image annotation missing imageData");
  const Bytes encoded = decode_data_url(*c.item.image_data);
  // Turned as the viewer showed it while it was placed.
  DecodedImage image = image_to_rgba8(upright(decode_image_bytes(encoded), encoded));
  const double aspect = static_cast<double>(image.width) / image.height;
  const PdfObject picture = add_picture(c.state.document, std::move(image));

  c.state.image_counter = next_free_image_number(c.frame.page, c.state.image_counter);
  const std::string name = std::string(kImagePrefix) + std::to_string(c.state.image_counter);
  set_page_resource(c.frame.page, "XObject", name, picture);

  std::string prefix;
  if (c.item.opacity && std::isfinite(*c.item.opacity) && *c.item.opacity < 0.99f) {
    prefix = "/" + opacity_state_resource(c.state.document, c.frame.page, *c.item.opacity) + " gs ";
  }

  const UprightBox b = seen_box(c);
  // The largest rectangle of the picture's proportions inside the box, centred.
  const double box_w = b.w, box_h = b.h;
  double w = box_w, h = box_w / aspect;
  if (std::fabs(h) > std::fabs(box_h)) h = box_h, w = box_h * aspect;
  if (!std::isfinite(w) || !std::isfinite(h)) w = box_w, h = box_h;
  const double x = b.x + (box_w - w) * 0.5, y = b.y + (box_h - h) * 0.5;
  const double degrees = seen_rotation(c.item.rotation);
  std::string& out = c.frame.content;
  if (!b.turned && degrees == 0) {
    append_template(out, "q {}{:.2} 0 0 {:.2} {:.2} {:.2} cm /{} Do Q\n", {prefix, w, h, x, y, name});
  } else {
    // The unit square onto the fitted rectangle, turned clockwise about the
    // box's centre, then onto the page as the user sees it.
    const double cx = b.x + box_w * 0.5, cy = b.y + box_h * 0.5;
    const double phi = -degrees * std::numbers::pi / 180.0;
    const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    Matrix m{w, 0, 0, h, x, y};
    m = multiply(m, {1, 0, 0, 1, -cx, -cy});
    m = multiply(m, {cos_phi, sin_phi, -sin_phi, cos_phi, 0, 0});
    m = multiply(m, {1, 0, 0, 1, cx, cy});
    m = multiply(m, {b.matrix[0], b.matrix[1], b.matrix[2], b.matrix[3], b.matrix[4], b.matrix[5]});
    append_template(out, "q {}{:.3} {:.3} {:.3} {:.3} {:.2} {:.2} cm /{} Do Q\n",
                    {prefix, m.a, m.b, m.c, m.d, m.e, m.f, name});
  }
  ++c.state.image_counter;
  return DrawOutcome::Drawn;
}

}  // namespace rz::engine
