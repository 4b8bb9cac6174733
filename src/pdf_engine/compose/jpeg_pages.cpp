/*
 * Builds a new PDF with one page for each JPEG data URL, in list order, and either saves it to a
 * path or returns its bytes. Both entry points refuse an empty list, then share one builder that
 * adds the pages and sets the page list after the last one. The whole document is built before
 * saving starts, so an image that is refused stops the call before the output path is touched.
 */
#include "pdf_engine/compose/jpeg_pages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "pdf_engine/compose/picture_page.h"
#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/image/decode.h"

namespace rz::engine {
namespace {

constexpr int kPageWidth = 595;
constexpr float kMinPageHeight = 100;

// The colour space the JPEG's component count calls for. Four-component JPEGs
// come from Adobe software, which stores CMYK inverted (255 means no ink).
void set_colour_space(PdfObject& dictionary, int components) {
  switch (components) {
    case 1: dictionary.set("ColorSpace", PdfObject::name("DeviceGray")); return;
    case 4: {
      dictionary.set("ColorSpace", PdfObject::name("DeviceCMYK"));
      // The array is 1 0 four times, which reverses each channel: a sample of 255 is read as 0 and
      // a sample of 0 as full ink.
      PdfObject decode = PdfObject::array();
      for (int i = 0; i < 4; ++i) {
        decode.push_back(PdfObject::integer(1));
        decode.push_back(PdfObject::integer(0));
      }
      dictionary.set("Decode", decode);
      return;
    }
    // Three components, and any count not handled above, are treated as RGB.
    default: dictionary.set("ColorSpace", PdfObject::name("DeviceRGB")); return;
  }
}

void add_jpeg_page(PdfDocument& document, PicturePages& pages, const std::string& data_url) {
  Bytes jpeg = decode_data_url(data_url);
  const auto format = sniff_image_format(jpeg);
  // Data whose format is not recognised passes this test and is left to the decoder below.
  if (format && *format != ImageFormat::Jpeg) {
    throw EngineError::image(std::string("the page image is a ") + image_format_name(*format) +
                             " image, not a JPEG");
  }
  // Decoded in full so that damaged data is refused here rather than embedded;
  // the pixels are dropped at once.
  std::uint32_t width = 0, height = 0;
  int components = 0;
  {
    const DecodedImage image = decode_image_bytes(jpeg);
    width = image.width;
    height = image.height;
    components = image.jpeg_components;
  }
  // DeviceRGB is only a starting value; the next call replaces it according to the component
  // count.
  PdfObject dictionary = image_xobject_dictionary(width, height, PdfObject::name("DeviceRGB"));
  set_colour_space(dictionary, components);
  PdfObject image = document.new_stream(std::string{}, dictionary);
  image.set_raw_stream_data(std::string(jpeg.begin(), jpeg.end()), PdfObject::name("DCTDecode"),
                            PdfObject::null());

  // An image of 1000 x 1414 pixels gives 595 * 1.414 = 841.33 points; one of 1200 x 100 would give
  // 49.58 and is raised to 100. A width of 0 counts as 1, so the division is always defined.
  const float page_height = std::max(
      kPageWidth * (static_cast<float>(height) / static_cast<float>(std::max<std::uint32_t>(width, 1))),
      kMinPageHeight);
  std::string matrix = "595.00 0 0 ";
  append_fixed(matrix, page_height, 2);
  matrix += " 0 0";
  // The page height is cut to whole points while the matrix keeps the fraction: at 841.33 the page
  // is 841 high, so the picture reaches the top edge without a gap.
  pages.add(image, kPageWidth, static_cast<std::int64_t>(page_height), matrix);
}

PdfDocument jpeg_pages_document(const std::vector<std::string>& jpeg_data_urls) {
  PdfDocument document = PdfDocument::create("1.5");
  PicturePages pages(document);
  for (const std::string& url : jpeg_data_urls) add_jpeg_page(document, pages, url);
  pages.finish();
  return document;
}

}  // namespace

std::uint64_t write_jpeg_pages_pdf(const std::vector<std::string>& jpeg_data_urls,
                                   const std::string& output_path) {
  if (jpeg_data_urls.empty()) throw EngineError::invalid("No pages provided for compression");
  PdfDocument document = jpeg_pages_document(jpeg_data_urls);
  save_document_to_path(document, output_path);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(output_path, error);
  // The size is read back from the saved file, so this can fail even though the save succeeded.
  if (error) throw EngineError::io_errno(error.value());
  return size;
}

Bytes build_jpeg_pages_pdf(const std::vector<std::string>& jpeg_data_urls) {
  if (jpeg_data_urls.empty()) throw EngineError::invalid("No pages provided");
  PdfDocument document = jpeg_pages_document(jpeg_data_urls);
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
