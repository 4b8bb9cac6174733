// Exports of page texts, page images and laid-out pages to text, CSV, Word,
// PowerPoint, Excel and ZIP files. Each reads its two arguments and hands
// them unchanged to one writer; the writers check everything they are given
// before they replace the target.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "payload/records/docx_json.h"
#include "payload/records/export_json.h"
#include "pdf_engine/convert/page_text_export.h"
#include "pdf_engine/ooxml/images_zip.h"
#include "pdf_engine/ooxml/rich_pages.h"
#include "pdf_engine/ooxml/structured_docx.h"
#include "pdf_engine/ooxml/structured_pptx.h"
#include "pdf_engine/ooxml/structured_xlsx.h"
#include "pdf_engine/ooxml/text_docx.h"
#include "pdf_engine/ooxml/text_pptx.h"

namespace rz::commands {
namespace {

std::string export_pdf_to_text(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const bool markdown = args.boolean("asMarkdown");
  return answer_u32(rz::engine::write_pdf_text_file(input, output, markdown));
}

// A command whose job passes a path and `outputPath` to `writer`.
template <auto writer>
Job from_input_path(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  return [input = std::move(input), output = std::move(output)] { return answer_u32(writer(input, output)); };
}

// A command whose job passes a list of page texts and `outputPath` to `writer`.
template <auto writer>
Job from_page_texts(Args& args) {
  auto pages = args.texts("pages");
  auto output = args.text("outputPath");
  return [pages = std::move(pages), output = std::move(output)] { return answer_u32(writer(pages, output)); };
}

// A command whose job passes the record read from `key` and `outputPath` to `writer`.
template <const char* key, auto reader, auto writer>
Job from_record(Args& args) {
  auto record = args.read(key, reader);
  auto output = args.text("outputPath");
  return
      [record = std::move(record), output = std::move(output)] { return answer_u32(writer(record, output)); };
}

constexpr char kEntries[] = "entries";
constexpr char kInput[] = "input";
constexpr char kSlides[] = "slides";
constexpr char kSheets[] = "sheets";
constexpr char kPages[] = "pages";

}  // namespace

void register_export_commands(Registry& registry) {
  registry.add_sync("export_pdf_to_text", export_pdf_to_text);
  registry.add_async("export_pdf_to_csv", from_input_path<rz::engine::write_pdf_text_csv>);
  registry.add_async("export_pdf_to_docx", from_input_path<rz::engine::write_pdf_text_docx>);
  registry.add_async("save_text_as_docx", from_page_texts<rz::engine::write_text_docx>);
  registry.add_async("save_pages_as_pptx", from_page_texts<rz::engine::write_text_pptx>);
  registry.add_async("save_images_as_zip",
                     from_record<kEntries, payload::read_zip_image_entries, rz::engine::write_images_zip>);
  registry.add_async(
      "save_structured_docx",
      from_record<kInput, payload::read_structured_docx_input, rz::engine::write_structured_docx>);
  registry.add_async(
      "save_structured_pptx",
      from_record<kSlides, payload::read_pptx_slide_inputs, rz::engine::write_structured_pptx>);
  registry.add_async(
      "save_structured_xlsx",
      from_record<kSheets, payload::read_xlsx_sheet_inputs, rz::engine::write_structured_xlsx>);
  registry.add_async("save_rich_pages_as_docx",
                     from_record<kPages, payload::read_export_page_payloads, rz::engine::write_rich_docx>);
  registry.add_async("save_rich_pages_as_pptx",
                     from_record<kPages, payload::read_export_page_payloads, rz::engine::write_rich_pptx>);
}

}  // namespace rz::commands
