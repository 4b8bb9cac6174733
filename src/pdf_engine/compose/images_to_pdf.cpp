#include "pdf_engine/compose/images_to_pdf.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/compose/picture_page.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/pdf/flate.h"

namespace rz::engine {
namespace {

constexpr int kPageWidth = 595;
constexpr int kPageHeight = 842;
constexpr float kBoxWidth = 547;  // page width less two 24-point margins
constexpr float kBoxHeight = 794;

// "W 0 0 H X Y": the picture scaled to fit the box (enlarged or reduced, the
// aspect kept) and centred on the page.
std::string fitted_matrix(std::uint32_t width, std::uint32_t height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float by_height = kBoxHeight / h;
  const float s = std::isnan(by_height) ? kBoxWidth / w : std::min(kBoxWidth / w, by_height);
  const float drawn_w = w * s;
  const float drawn_h = s * h;
  const float x = (kPageWidth - drawn_w) * 0.5f;
  const float y = (kPageHeight - drawn_h) * 0.5f;
  std::string out;
  append_fixed(out, drawn_w, 2);
  out += " 0 0 ";
  append_fixed(out, drawn_h, 2);
  out += ' ';
  append_fixed(out, x, 2);
  out += ' ';
  append_fixed(out, y, 2);
  return out;
}

// The picture as an RGB image XObject. Its pixels are stored compressed at
// once, so only one decoded image is held in memory at a time.
PdfObject add_rgb_image(PdfDocument& document, const std::string& path) {
  DecodedImage image = open_image_file(path);
  // Transparent areas would otherwise show their stored colour, usually black.
  image = image_to_rgb8(composite_on_white(std::move(image)));
  const std::uint32_t width = image.width;
  const std::uint32_t height = image.height;
  std::string compressed = rz::pdf::flate_compress(image.pixels);
  image.pixels = Bytes{};
  PdfObject stream = document.new_stream(
      std::string{}, image_xobject_dictionary(width, height, PdfObject::name("DeviceRGB")));
  stream.set_raw_stream_data(std::move(compressed), PdfObject::name("FlateDecode"), PdfObject::null());
  return stream;
}

}  // namespace

std::uint32_t write_images_pdf(const std::vector<std::string>& image_paths, const std::string& output_path) {
  if (image_paths.empty()) throw EngineError::invalid("Please select at least one image file");
  PdfDocument document = PdfDocument::create("1.5");
  PicturePages pages(document);
  for (const std::string& path : image_paths) {
    const PdfObject image = add_rgb_image(document, path);
    const PdfObject dict = image.stream_dict();
    const auto width = static_cast<std::uint32_t>(dict.get("Width").integer_value());
    const auto height = static_cast<std::uint32_t>(dict.get("Height").integer_value());
    pages.add(image, kPageWidth, kPageHeight, fitted_matrix(width, height));
  }
  pages.finish();
  save_document_to_path(document, output_path);
  return pages.count();
}

}  // namespace rz::engine
