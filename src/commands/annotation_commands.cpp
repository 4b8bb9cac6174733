// Burning the page's marks into documents: from file to file, into a copy in
// memory, into the file the user saves (Save), and into a working copy for the
// tools that read a path.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "commands/working_copy.h"
#include "payload/records/annotation_json.h"
#include "pdf_engine/annotate/burn_annotations.h"

namespace rz::commands {
namespace {

std::string apply_annotations(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const auto annotations = args.read("annotations", payload::read_annotation_items);
  return answer_u64(rz::engine::burn_annotations_file(input, output, annotations));
}

Job apply_annotations_mem(Args& args) {
  auto pdf = args.bytes("pdfBytes");
  auto annotations = args.read("annotations", payload::read_annotation_items);
  // Jobs run once: the document is handed on, never copied.
  return [pdf = std::move(pdf), annotations = std::move(annotations)]() mutable {
    return answer_bytes(rz::engine::burn_annotations(std::move(pdf), annotations));
  };
}

Job save_working_pdf(Args& args) {
  auto pdf = args.bytes("pdfBytes");
  auto annotations = args.read("annotations", payload::read_annotation_items);
  auto output = args.text("outputPath");
  return [pdf = std::move(pdf), annotations = std::move(annotations), output = std::move(output)]() mutable {
    return answer_bytes(rz::engine::burn_annotations_save(std::move(pdf), annotations, output));
  };
}

Job prepare_working_pdf_temp(Args& args) {
  auto pdf = args.bytes("pdfBytes");
  auto annotations = args.read("annotations", payload::read_annotation_items);
  return [pdf = std::move(pdf), annotations = std::move(annotations)]() mutable {
    const Bytes burned = rz::engine::burn_annotations(std::move(pdf), annotations);
    return answer_text(write_working_copy(burned));
  };
}

}  // namespace

void register_annotation_commands(Registry& registry) {
  registry.add_sync("apply_annotations", apply_annotations);
  registry.add_async("apply_annotations_mem", apply_annotations_mem);
  registry.add_async("save_working_pdf", save_working_pdf);
  registry.add_async("prepare_working_pdf_temp", prepare_working_pdf_temp);
}

}  // namespace rz::commands
