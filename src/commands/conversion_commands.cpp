// Conversions through other programs: any files combined into one PDF, and a
// PDF in memory to a Word document through LibreOffice. Both wait for child
// programs, so they run on the pool like every long job.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "pdf_engine/convert/combine.h"
#include "pdf_engine/convert/pdf_to_docx.h"

namespace rz::commands {
namespace {

Job combine_any_files_to_pdf(Args& args) {
  auto inputs = args.texts("inputPaths");
  auto output = args.text("outputPath");
  return [inputs = std::move(inputs), output = std::move(output)] {
    return answer_u32(rz::engine::combine_files_to_pdf(inputs, output));
  };
}

Job convert_pdf_bytes_to_docx_native(Args& args) {
  auto pdf = args.bytes("pdfBytes");
  auto output = args.text("outputPath");
  return [pdf = std::move(pdf), output = std::move(output)] {
    return answer_bool(rz::engine::pdf_bytes_to_docx_via_office(pdf, output));
  };
}

}  // namespace

void register_conversion_commands(Registry& registry) {
  registry.add_async("combine_any_files_to_pdf", combine_any_files_to_pdf);
  registry.add_async("convert_pdf_bytes_to_docx_native", convert_pdf_bytes_to_docx_native);
}

}  // namespace rz::commands
