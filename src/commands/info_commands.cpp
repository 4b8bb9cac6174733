// Reading a document's information and page texts, and writing its metadata.
// All three answer at once, on the caller's thread.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "payload/records/options_json.h"
#include "payload/records/results_json.h"
#include "pdf_engine/document/info.h"
#include "pdf_engine/document/page_text.h"

namespace rz::commands {
namespace {

// An engine failure is not caught here: it leaves as an EngineError and is answered with its
// display text, unlike the file commands, which turn it into the bare message.
std::string get_pdf_info(Args& args) {
  const std::string path = args.text("path");
  return payload::write_pdf_info_result(rz::engine::read_document_info(path));
}

std::string extract_pdf_text(Args& args) {
  const std::string path = args.text("path");
  return answer_texts(rz::engine::extract_page_texts(path));
}

// All three arguments are decoded before the engine is called, so a malformed metadata object
// throws while the output path is still untouched.
std::string update_pdf_metadata(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const auto metadata = args.read("metadata", payload::read_update_metadata_input);
  rz::engine::write_document_info(input, output, metadata);
  return answer_null();
}

}  // namespace

void register_info_commands(Registry& registry) {
  // These names share one table with every other family; a name already taken there makes add
  // throw std::logic_error during registration.
  registry.add_sync("get_pdf_info", get_pdf_info);
  registry.add_sync("extract_pdf_text", extract_pdf_text);
  registry.add_sync("update_pdf_metadata", update_pdf_metadata);
}

}  // namespace rz::commands
