// Whole-document tools on saved files: merging, cropping, compressing,
// encryption and decryption, watermark and header/footer stamping. All run on
// the blocking pool; each job makes one engine call and answers its result.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "payload/records/options_json.h"
#include "payload/records/results_json.h"
#include "pdf_engine/document/compress.h"
#include "pdf_engine/document/crop.h"
#include "pdf_engine/document/header_footer.h"
#include "pdf_engine/document/security.h"
#include "pdf_engine/document/watermark.h"
#include "pdf_engine/organize/merge.h"

namespace rz::commands {
namespace {

// The arguments are read while the job is being built, and the returned closure owns them. A bad
// argument therefore throws before the engine is called, and the job needs nothing from args when
// it runs.
Job merge_pdfs(Args& args) {
  auto inputs = args.texts("inputPaths");
  auto output = args.text("outputPath");
  return [inputs = std::move(inputs), output = std::move(output)] {
    return answer_u32(rz::engine::merge_documents(inputs, output));
  };
}

Job crop_pages(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  // All four margins are required keys, so a side that is not cropped still has to be sent as a
  // number.
  const float left = args.f32("marginLeft");
  const float right = args.f32("marginRight");
  const float top = args.f32("marginTop");
  const float bottom = args.f32("marginBottom");
  // A missing or null range stays an empty optional and goes to the engine as such; no default is
  // chosen here.
  auto range = args.optional_text("pageRange");
  // The four floats are captured by copy and the texts are moved in. Capturing by reference would
  // dangle, because the job runs after this function has returned.
  return [=, input = std::move(input), output = std::move(output), range = std::move(range)] {
    return answer_u32(rz::engine::crop_pages_file(input, output, left, right, top, bottom, range));
  };
}

Job compress_pdf(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  return [input = std::move(input), output = std::move(output)] {
    // The payload writer already produces JSON, so its text is answered as it is; answer_text
    // would turn it into a quoted string.
    return payload::write_compress_result(rz::engine::compress_document_file(input, output));
  };
}

Job decrypt_pdf(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  auto password = args.text("password");
  // The password moves into the job and is released with it, which run_async does before it
  // answers.
  return [input = std::move(input), output = std::move(output), password = std::move(password)] {
    // Failure shows only as an exception, which run_job turns into a rejection, so null is
    // answered just when the call returned normally.
    rz::engine::decrypt_document_file(input, output, password);
    return answer_null();
  };
}

Job encrypt_pdf(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  // The record is decoded as a whole, and a ReadError from its reader is reported under the key
  // `options`.
  auto options = args.read("options", payload::read_encrypt_options);
  return [input = std::move(input), output = std::move(output), options = std::move(options)] {
    rz::engine::encrypt_document_file(input, output, options);
    return answer_null();
  };
}

Job add_watermark(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  auto options = args.read("options", payload::read_watermark_options);
  return [input = std::move(input), output = std::move(output), options = std::move(options)] {
    return answer_u32(rz::engine::add_watermark_file(input, output, options));
  };
}

Job add_header_footer(Args& args) {
  auto input = args.text("inputPath");
  auto output = args.text("outputPath");
  auto options = args.read("options", payload::read_header_footer_options);
  return [input = std::move(input), output = std::move(output), options = std::move(options)] {
    return answer_u32(rz::engine::add_header_footer_file(input, output, options));
  };
}

}  // namespace

// The page calls commands by these exact names, and for a name that is not registered dispatch
// returns false. add_async makes both the argument reading and the job run on a pool thread.
void register_document_commands(Registry& registry) {
  registry.add_async("merge_pdfs", merge_pdfs);
  registry.add_async("crop_pages", crop_pages);
  registry.add_async("compress_pdf", compress_pdf);
  registry.add_async("decrypt_pdf", decrypt_pdf);
  registry.add_async("encrypt_pdf", encrypt_pdf);
  registry.add_async("add_watermark", add_watermark);
  registry.add_async("add_header_footer", add_header_footer);
}

}  // namespace rz::commands
