#include "pdf_engine/document/compress.h"

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {

float saved_percent(std::uint64_t original_size, std::uint64_t compressed_size) {
  if (compressed_size >= original_size) return 0;
  const auto saved = static_cast<float>(original_size - compressed_size);
  return saved / static_cast<float>(original_size) * 100.0f;
}

rz::payload::CompressResult compress_document_file(const std::string& input_path, const std::string& output_path) {
  rz::payload::CompressResult result;
  result.original_size = file_size(input_path);
  PdfDocument document = load_document_file(input_path);

  // The writer keeps only what the trailer reaches and numbers it afresh. Every
  // reachable stream stays, empty ones included: a page may still paint an
  // empty form, and removing it would leave the operator pointing at nothing.
  rz::pdf::WriteOptions options;
  options.object_streams = rz::pdf::WriteOptions::ObjectStreams::Generate;
  options.compress_streams = true;
  options.recompress_flate = true;
  save_document_to_path(document, output_path, options);

  result.compressed_size = file_size(output_path);
  result.saved_percent = saved_percent(result.original_size, result.compressed_size);
  result.output_path = output_path;
  return result;
}

}  // namespace rz::engine
