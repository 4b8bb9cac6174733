#include "pdf_engine/convert/pdf_to_docx.h"

#include <algorithm>

#include "pdf_engine/convert/helper_programs.h"
#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

bool is_zip_package(const Bytes& data) {
  static constexpr std::uint8_t kLocalHeader[] = {'P', 'K', 3, 4};
  return data.size() > sizeof kLocalHeader && std::equal(kLocalHeader, kLocalHeader + 4, data.begin());
}

}  // namespace

bool pdf_bytes_to_docx_via_office(std::span<const std::uint8_t> pdf_bytes, const std::string& output_path) {
  const WorkingFolder folder("rovozirov_pdf2docx_");
  const std::string source = folder.file("source.pdf");
  write_working_file(source, pdf_bytes);

  const LibreOfficeRun run = run_libreoffice(source, folder.path(), folder.path(), "docx", "writer_pdf_import");
  if (run.status != LibreOfficeRun::Status::Converted) return false;
  try {
    const Bytes document = read_whole_file(run.output_path);
    if (!is_zip_package(document)) return false;
    replace_file_atomically(output_path, document);
  } catch (const EngineError&) {
    return false;  // the copy failed: the target is as it was
  }
  return true;
}

}  // namespace rz::engine
