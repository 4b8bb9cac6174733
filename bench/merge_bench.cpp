// Merging many documents through the engine, against the qpdf command line
// joining the same files (qpdf --empty --pages ...). Prints seconds per merge
// and the ratio.
//
//   merge_bench [documents] [pages each]   (default 20 x 100)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/organize/merge.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

// Pages of text, each with a small image of its own and a link to the next
// page; fonts shared across the document.
void generate(const std::string& path, int pages, int seed) {
  auto doc = PdfDocument::create("1.7");
  const PdfObject font = rz::test::add_bench_font(doc);
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    list.push_back(rz::test::add_bench_page(
        doc, font, {}, "Document " + std::to_string(seed) + " page " + std::to_string(p + 1),
        static_cast<std::uint32_t>(seed * 1000 + p)));
  }
  for (std::size_t p = 0; p + 1 < list.size(); ++p) {
    PdfObject link =
        PdfObject::parse("<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Border [0 0 0] >>");
    link.set("Dest", PdfObject::array({list[p + 1], PdfObject::name("Fit")}));
    list[p].set("Annots", PdfObject::array({doc.add_object(link)}));
  }
  doc.set_page_list(list);
  rz::engine::save_document_to_path(doc, path);
}

}  // namespace

int main(int argc, char** argv) {
  const int documents = argc > 1 ? std::atoi(argv[1]) : 20;
  const int pages = argc > 2 ? std::atoi(argv[2]) : 100;
  rz::test::TempDir dir;
  std::vector<std::string> inputs;
  double total_size = 0;
  for (int d = 0; d < documents; ++d) {
    inputs.push_back(dir.file("part" + std::to_string(d) + ".pdf"));
    generate(inputs.back(), pages, d);
    total_size += static_cast<double>(rz::engine::file_size(inputs.back()));
  }

  const auto engine_out = dir.file("engine.pdf");
  const auto qpdf_out = dir.file("qpdf.pdf");
  std::uint32_t merged = 0;
  const double engine =
      rz::test::best_seconds(3, [&] { merged = rz::engine::merge_documents(inputs, engine_out); });
  std::vector<std::string> argv_qpdf{"qpdf", "--empty", "--pages"};
  argv_qpdf.insert(argv_qpdf.end(), inputs.begin(), inputs.end());
  argv_qpdf.insert(argv_qpdf.end(), {"--", qpdf_out});
  const double cli = rz::test::best_seconds(3, [&] {
    const auto r = rz::test::run_program(argv_qpdf);
    if (r.status != 0 && r.status != 3) std::fprintf(stderr, "qpdf failed: %s\n", r.err.c_str());
  });

  std::printf("merge of %d documents x %d pages (%.1f MB in, best of 3)\n", documents, pages,
              total_size / 1e6);
  std::printf("engine %.3f s (%u pages, %.1f MB out)   qpdf %.3f s (%.1f MB out)   ratio %.2f\n", engine,
              merged, static_cast<double>(rz::engine::file_size(engine_out)) / 1e6, cli,
              static_cast<double>(rz::engine::file_size(qpdf_out)) / 1e6, engine / cli);
  return 0;
}
