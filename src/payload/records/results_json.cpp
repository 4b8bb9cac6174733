/*
 * Turns the result records into JSON text. Each function builds one object in its own JsonWriter,
 * a key followed by its value, closes what it opened and takes the finished string out last. The
 * key names are spelled out here, so renaming a struct member doesn't alter what the page
 * receives.
 */
#include "payload/records/results_json.h"

#include "payload/json/writer.h"

namespace rz::payload {

std::string write_pdf_info_result(const PdfInfoResult& info) {
  JsonWriter out;
  out.begin_object();
  out.key("path");
  out.string(info.path);
  out.key("fileName");
  out.string(info.file_name);
  out.key("fileSize");
  out.u64(info.file_size);
  out.key("pageCount");
  out.u64(info.page_count);
  out.key("pdfVersion");
  out.string(info.pdf_version);
  out.key("isEncrypted");
  out.boolean(info.is_encrypted);
  out.key("title");
  out.string(info.title);
  out.key("author");
  out.string(info.author);
  out.key("subject");
  out.string(info.subject);
  out.key("keywords");
  out.string(info.keywords);
  out.key("creator");
  out.string(info.creator);
  out.key("producer");
  out.string(info.producer);
  out.key("pageDimensions");
  // Each page becomes an inner array, width first: a 595 by 842 point page gives a pair of those
  // two numbers. With no pages the outer array is still written, empty.
  out.begin_array();
  for (const auto& [width, height] : info.page_dimensions) {
    out.begin_array();
    out.f32(width);
    out.f32(height);
    out.end_array();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

// The percentage is written as stored; it is not worked out here from the two sizes.
std::string write_compress_result(const CompressResult& result) {
  JsonWriter out;
  out.begin_object();
  out.key("originalSize");
  out.u64(result.original_size);
  out.key("compressedSize");
  out.u64(result.compressed_size);
  out.key("savedPercent");
  out.f32(result.saved_percent);
  out.key("outputPath");
  out.string(result.output_path);
  out.end_object();
  return out.take();
}

}  // namespace rz::payload
