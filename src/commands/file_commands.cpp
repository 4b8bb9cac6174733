// Reading and writing whole files for the page, creating a blank PDF, opening
// a web link and deleting working copies. They need no document engine and
// answer with the bare system or decoder message, without a prefix.

#include <unistd.h>

#include "commands/answers.h"
#include "commands/command_error.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "commands/temp_files.h"
#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/blank_document.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/unicode.h"
#include "platform/open_url.h"

namespace rz::commands {
namespace {

using rz::engine::EngineError;

// Runs `body`, turning an engine failure into its bare message.
template <class Body>
auto bare_errors(Body&& body) {
  try {
    return body();
  } catch (const EngineError& e) {
    throw CommandError(e.message());
  }
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Answer read_pdf_bytes(Args& args) {
  const std::string path = args.text("path");
  return answer_bytes(bare_errors([&] { return rz::engine::read_whole_file(path); }));
}

// Written through a temporary sibling and renamed, so a failed write never
// leaves a half-written file behind.
std::string save_text_file(Args& args) {
  const std::string output_path = args.text("outputPath");
  const std::string content = args.text("content");
  bare_errors([&] { rz::engine::replace_file_atomically(output_path, as_bytes(content)); });
  return answer_null();
}

std::string save_base64_file(Args& args) {
  const std::string output_path = args.text("outputPath");
  const std::string data_url = args.text("dataUrl");
  // Decoded completely before the file is touched: a bad data URL changes nothing.
  const Bytes data = bare_errors([&] { return rz::engine::decode_data_url(data_url); });
  bare_errors([&] { rz::engine::replace_file_atomically(output_path, data); });
  return answer_null();
}

std::string create_blank_pdf(Args& args) {
  const std::string output_path = args.text("outputPath");
  bare_errors([&] { rz::engine::replace_file_atomically(output_path, rz::engine::blank_document_bytes()); });
  return answer_text(output_path);
}

std::string open_external_url(Args& args) {
  const std::string url(rz::engine::trim_unicode_white_space(args.text("url")));
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    throw CommandError("Only http:// or https:// URLs are allowed.");
  }
  if (const int rc = rz::platform::open_with_default_handler(url); rc != 0) {
    throw CommandError(rz::engine::os_error_text(rc));
  }
  return answer_null();
}

// Deletes only this program's working copies; any other path is left alone.
// The answer is null whatever happened.
std::string remove_temp_file(Args& args) {
  const std::string path = args.text("path");
  if (is_working_copy(path)) ::unlink(path.c_str());
  return answer_null();
}

}  // namespace

void register_file_commands(Registry& registry) {
  registry.add_sync("read_pdf_bytes", read_pdf_bytes);
  registry.add_sync("save_text_file", save_text_file);
  registry.add_sync("save_base64_file", save_base64_file);
  registry.add_sync("create_blank_pdf", create_blank_pdf);
  registry.add_sync("open_external_url", open_external_url);
  registry.add_sync("remove_temp_file", remove_temp_file);
}

}  // namespace rz::commands
