// New documents built from pictures and text, and recognising page images:
// image files and JPEG page images to PDF, text-only PDFs from recognised page
// texts, the invisible OCR text layer, and OCR of one page image.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "payload/records/ocr_line_box_json.h"
#include "pdf_engine/compose/images_to_pdf.h"
#include "pdf_engine/compose/jpeg_pages.h"
#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/ocr/ocr_bridge.h"
#include "pdf_engine/ocr/ocr_text_layer.h"

namespace rz::commands {
namespace {

// The one command here that does its work before returning, so the caller waits until the pictures
// are read and the PDF is written.
std::string images_to_pdf(Args& args) {
  const auto paths = args.texts("imagePaths");
  const std::string output = args.text("outputPath");
  return answer_u32(rz::engine::write_images_pdf(paths, output));
}

Job jpeg_pages_to_pdf(Args& args) {
  auto urls = args.texts("jpegDataUrls");
  auto output = args.text("outputPath");
  // The job runs after this function has returned, so it must own its strings; capturing the
  // locals by reference would leave it with dangling ones.
  return [urls = std::move(urls), output = std::move(output)] {
    return answer_u64(rz::engine::write_jpeg_pages_pdf(urls, output));
  };
}

// Takes no output path: the built document goes back to the page as bytes, where jpeg_pages_to_pdf
// writes a file and answers a number.
Job jpeg_pages_to_pdf_mem(Args& args) {
  auto urls = args.texts("jpegDataUrls");
  return [urls = std::move(urls)] { return answer_bytes(rz::engine::build_jpeg_pages_pdf(urls)); };
}

Job create_ocr_pdf_mem(Args& args) {
  auto pages = args.texts("pages");
  return [pages = std::move(pages)] { return answer_bytes(rz::engine::build_text_pages_pdf(pages)); };
}

Job embed_ocr_text_layer_mem(Args& args) {
  auto pdf = args.bytes("pdfBytes");
  auto boxes = args.read("pageBoxes", payload::read_ocr_page_boxes);
  // Without mutable the captured buffer would be const and could not be moved into the engine. The
  // move empties the capture, so this job is good for one run only.
  return [pdf = std::move(pdf), boxes = std::move(boxes)]() mutable {
    return answer_bytes(rz::engine::add_ocr_text_layer(std::move(pdf), boxes));
  };
}

Job windows_native_ocr(Args& args) {
  auto url = args.text("pngDataUrl");
  return [url = std::move(url)] { return answer_text(rz::engine::ocr_image_text(url)); };
}

// Takes the same argument as windows_native_ocr but answers the recognised lines as JSON records
// instead of one plain text.
Job windows_native_ocr_boxes(Args& args) {
  auto url = args.text("pngDataUrl");
  return [url = std::move(url)] { return payload::write_ocr_line_boxes(rz::engine::ocr_image_lines(url)); };
}

}  // namespace

// The call has to fit the handler: add_sync for one that returns its answer, add_async for one
// that returns a Job.
void register_page_build_commands(Registry& registry) {
  registry.add_sync("images_to_pdf", images_to_pdf);
  registry.add_async("jpeg_pages_to_pdf", jpeg_pages_to_pdf);
  registry.add_async("jpeg_pages_to_pdf_mem", jpeg_pages_to_pdf_mem);
  registry.add_async("create_ocr_pdf_mem", create_ocr_pdf_mem);
  registry.add_async("embed_ocr_text_layer_mem", embed_ocr_text_layer_mem);
  registry.add_async("windows_native_ocr", windows_native_ocr);
  registry.add_async("windows_native_ocr_boxes", windows_native_ocr_boxes);
}

}  // namespace rz::commands
