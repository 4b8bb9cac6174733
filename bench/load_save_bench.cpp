// Loading and saving a large document through the engine, against the qpdf
// command line making the same copy. Prints seconds per copy and the ratio.
//
//   load_save_bench [pages]   (default 1000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

// Pages of text, each with its own small RGB image (so the file has as many
// image streams as pages, as scanned-and-annotated documents do).
void generate(const std::string& path, int pages, bool object_streams) {
  auto doc = PdfDocument::create("1.7");
  const PdfObject font = rz::test::add_bench_font(doc);
  const rz::test::BenchPageStyle style{96, "200 0 0 200 300 500", 50};
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    list.push_back(rz::test::add_bench_page(doc, font, style, "Page " + std::to_string(p + 1),
                                            static_cast<std::uint32_t>(p)));
  }
  doc.set_page_list(list);
  rz::pdf::WriteOptions options;
  options.object_streams = object_streams ? rz::pdf::WriteOptions::ObjectStreams::Generate
                                          : rz::pdf::WriteOptions::ObjectStreams::Disable;
  rz::engine::save_document_to_path(doc, path, options);
}

void compare(const std::string& label, const std::string& input, const std::string& out_dir) {
  const double engine = rz::test::best_seconds(3, [&] {
    auto doc = rz::engine::load_document_file(input);
    rz::engine::save_document_to_path(doc, out_dir + "/engine.pdf");
  });
  const double cli = rz::test::best_seconds(3, [&] {
    const auto r = rz::test::run_program({"qpdf", input, out_dir + "/qpdf.pdf"});
    if (r.status != 0 && r.status != 3) std::fprintf(stderr, "qpdf failed: %s\n", r.err.c_str());
  });
  std::printf("%-28s size %8.1f MB   engine %.3f s   qpdf %.3f s   ratio %.2f\n", label.c_str(),
              rz::engine::file_size(input) / 1e6, engine, cli, engine / cli);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
  rz::test::TempDir dir;
  const auto classic = dir.file("classic.pdf");
  const auto packed = dir.file("objstm.pdf");
  generate(classic, pages, false);
  generate(packed, pages, true);
  std::printf("load + save of a %d-page document (best of 3)\n", pages);
  compare("classic cross-reference", classic, dir.path().string());
  compare("object streams", packed, dir.path().string());
  return 0;
}
