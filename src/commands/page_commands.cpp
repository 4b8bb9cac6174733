// Page-tree edits of saved files and of the documents the page holds open
// (the _mem forms send and answer whole documents as bytes), splitting, and
// copying a page between two open documents.

#include "commands/answers.h"
#include "commands/families.h"
#include "commands/registry.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/split.h"
#include "pdf_engine/organize/transfer_pages.h"

namespace rz::commands {
namespace {

namespace engine = rz::engine;

// The file form reads one path and writes another, and answers the number the engine returns.
std::string delete_pages(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const auto pages = args.u32_list("pageNumbers");
  return answer_u32(engine::delete_pages_file(input, output, pages));
}

// The whole document comes in and goes out as bytes; no file is named, and no page count is sent
// with the answer.
Answer delete_pages_mem(Args& args) {
  Bytes pdf = args.bytes("pdfBytes");
  const auto pages = args.u32_list("pageNumbers");
  // The buffer is moved, not copied, so pdf must not be used after this call.
  return answer_bytes(engine::delete_pages_bytes(std::move(pdf), pages));
}

// Arguments are decoded in the order written, so when both pageNumbers and degrees are bad, the
// error names pageNumbers.
std::string rotate_pages(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const auto pages = args.u32_list("pageNumbers");
  // Signed, so a negative angle can be passed on; the value goes to the engine as it came, with no
  // check here.
  const std::int64_t degrees = args.i64("degrees");
  engine::rotate_pages_file(input, output, pages, degrees);
  return answer_null();
}

// Runs on the caller's thread like the file form, so the caller waits for the whole edit, however
// large the document is.
Answer rotate_pages_mem(Args& args) {
  Bytes pdf = args.bytes("pdfBytes");
  const auto pages = args.u32_list("pageNumbers");
  const std::int64_t degrees = args.i64("degrees");
  return answer_bytes(engine::rotate_pages_bytes(std::move(pdf), pages, degrees));
}

// The position is handed over unchecked; whether it fits the document can only be told once the
// engine has opened it.
std::string insert_blank_page(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const std::uint32_t after = args.u32("afterPage");
  return answer_u32(engine::insert_blank_page_file(input, output, after));
}

Answer insert_blank_page_mem(Args& args) {
  Bytes pdf = args.bytes("pdfBytes");
  const std::uint32_t after = args.u32("afterPage");
  return answer_bytes(engine::insert_blank_page_bytes(std::move(pdf), after));
}

// One list serves both uses: it gives the pages to write and their order, so a list that leaves
// pages out extracts the rest.
std::string reorder_or_extract_pages(Args& args) {
  const std::string input = args.text("inputPath");
  const std::string output = args.text("outputPath");
  const auto order = args.u32_list("pageOrder");
  return answer_u32(engine::reorder_or_extract_pages_file(input, output, order));
}

Answer reorder_pages_mem(Args& args) {
  Bytes pdf = args.bytes("pdfBytes");
  const auto order = args.u32_list("pageOrder");
  return answer_bytes(engine::reorder_pages_bytes(std::move(pdf), order));
}

// Mixes the two forms: the open document arrives as bytes, while the one to insert is read from a
// path.
Answer insert_pdf_pages_mem(Args& args) {
  Bytes pdf = args.bytes("pdfBytes");
  const std::string insert_path = args.text("insertPdfPath");
  const std::uint32_t after = args.u32("afterPage");
  // The engine returns the new document together with a count, and both go into one answer, so the
  // page need not ask for the count separately.
  auto [bytes, count] = engine::insert_pdf_pages_bytes(std::move(pdf), insert_path, after);
  return answer_bytes_with_count(std::move(bytes), count);
}

// Mode and rangeOrStep stay plain text here and are interpreted by the engine, so a bad value
// fails in the job and not as an argument error. A missing fileName becomes an empty name.
Job split_pdf(Args& args) {
  auto input = args.text("inputPath");
  auto output_dir = args.text("outputDir");
  auto mode = args.text("mode");
  auto range_or_step = args.text("rangeOrStep");
  // The document's own file name, when the input is a working copy standing for it.
  auto name = args.optional_text("fileName").value_or("");
  return [input = std::move(input), output_dir = std::move(output_dir), mode = std::move(mode),
          range_or_step = std::move(range_or_step), name = std::move(name)] {
    return answer_texts(engine::split_document(input, output_dir, mode, range_or_step, name));
  };
}

// Both documents are held in memory at once, which is why they are moved at each step: from the
// arguments into the job, then from the job into the engine.
Job copy_page_between_pdfs_mem(Args& args) {
  auto source = args.bytes("sourcePdfBytes");
  const std::uint32_t page = args.u32("pageNum");
  auto target = args.bytes("targetPdfBytes");
  // Mutable lets both captured buffers be moved out; a second run of the same job would find them
  // emptied.
  return [source = std::move(source), page, target = std::move(target)]() mutable {
    auto [bytes, count] = engine::copy_page_between_documents(std::move(source), page, std::move(target));
    return answer_bytes_with_count(std::move(bytes), count);
  };
}

}  // namespace

// The names are what the page calls, so they must stay as they are. The in-memory twin of
// reorder_or_extract_pages is reorder_pages_mem, not the same name with a suffix.
void register_page_commands(Registry& registry) {
  registry.add_sync("delete_pages", delete_pages);
  registry.add_sync("delete_pages_mem", delete_pages_mem);
  registry.add_sync("rotate_pages", rotate_pages);
  registry.add_sync("rotate_pages_mem", rotate_pages_mem);
  registry.add_sync("insert_blank_page", insert_blank_page);
  registry.add_sync("insert_blank_page_mem", insert_blank_page_mem);
  registry.add_sync("reorder_or_extract_pages", reorder_or_extract_pages);
  registry.add_sync("reorder_pages_mem", reorder_pages_mem);
  registry.add_sync("insert_pdf_pages_mem", insert_pdf_pages_mem);
  registry.add_async("split_pdf", split_pdf);
  registry.add_async("copy_page_between_pdfs_mem", copy_page_between_pdfs_mem);
}

}  // namespace rz::commands
