// Splitting one document into single pages through the engine, against the
// qpdf command line doing the same (qpdf --split-pages). Prints seconds per
// split and the ratio.
//
//   split_bench [pages] [plain|linked|labelled] [KEEP_DIR]
//   (default 4000 linked and outlined; labelled adds page labels, a range
//   for every ten pages; with KEEP_DIR the input and both sets of parts stay
//   there, for comparing outputs across changes)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/organize/split.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

// Pages of text, each with a small image of its own and a link to the next
// page, an outline item per ten pages; fonts shared across the document.
// `labelled`: roman numbers for the first ten pages, then "C-1" onwards with
// a prefix of its own for every ten pages.
void generate(const std::string& path, int pages, bool plain, bool labelled) {
  auto doc = PdfDocument::create("1.7");
  const PdfObject font = rz::test::add_bench_font(doc);
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    list.push_back(rz::test::add_bench_page(doc, font, {}, "Page " + std::to_string(p + 1),
                                            static_cast<std::uint32_t>(p)));
  }
  if (plain) {
    doc.set_page_list(list);
    rz::engine::save_document_to_path(doc, path);
    return;
  }
  for (std::size_t p = 0; p + 1 < list.size(); ++p) {
    PdfObject link =
        PdfObject::parse("<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Border [0 0 0] >>");
    link.set("Dest", PdfObject::array({list[p + 1], PdfObject::name("Fit")}));
    list[p].set("Annots", PdfObject::array({doc.add_object(link)}));
  }
  PdfObject outlines = doc.add_object(PdfObject::parse("<< /Type /Outlines >>"));
  PdfObject previous;
  std::int64_t count = 0;
  for (std::size_t p = 0; p < list.size(); p += 10) {
    PdfObject item = doc.add_object(PdfObject::dictionary());
    item.set("Title", PdfObject::string("Page " + std::to_string(p + 1)));
    item.set("Parent", outlines);
    item.set("Dest", PdfObject::array({list[p], PdfObject::name("Fit")}));
    if (previous.is_null()) {
      outlines.set("First", item);
    } else {
      previous.set("Next", item);
      item.set("Prev", previous);
    }
    previous = item;
    ++count;
  }
  if (!previous.is_null()) outlines.set("Last", previous);
  outlines.set("Count", PdfObject::integer(count));
  doc.catalog().set("Outlines", outlines);
  if (labelled) {
    PdfObject nums = PdfObject::array();
    for (int p = 0; p < pages; p += 10) {
      PdfObject label = PdfObject::dictionary();
      label.set("S", PdfObject::name(p == 0 ? "r" : "D"));
      if (p > 0) label.set("P", PdfObject::string("C" + std::to_string(p / 10) + "-"));
      nums.push_back(PdfObject::integer(p));
      nums.push_back(label);
    }
    PdfObject tree = PdfObject::dictionary();
    tree.set("Nums", nums);
    doc.catalog().set("PageLabels", tree);
  }
  doc.set_page_list(list);
  rz::engine::save_document_to_path(doc, path);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 4000;
  const std::string kind = argc > 2 ? argv[2] : "linked";
  const bool plain = kind == "plain";
  const bool labelled = kind == "labelled";
  rz::test::TempDir temp;
  const std::filesystem::path keep = argc > 3 ? std::filesystem::path(argv[3]) : temp.path();
  std::filesystem::create_directories(keep);
  const auto file = [&](const std::string& name) { return (keep / name).string(); };
  const std::string input = file("book.pdf");
  generate(input, pages, plain, labelled);
  const std::string engine_dir = file("engine");
  const std::string qpdf_dir = file("qpdf");
  std::filesystem::create_directory(engine_dir);
  std::filesystem::create_directory(qpdf_dir);

  std::size_t written = 0;
  const double engine = rz::test::best_seconds(1, [&] {
    written = rz::engine::split_document(input, engine_dir, "every_n", "1").size();
  });
  const double cli = rz::test::best_seconds(1, [&] {
    const auto r = rz::test::run_program({"qpdf", "--split-pages", input, qpdf_dir + "/page-%d.pdf"});
    if (r.status != 0 && r.status != 3) std::fprintf(stderr, "qpdf failed: %s\n", r.err.c_str());
  });

  std::printf("split of %d%s pages into single pages (%.1f MB in, one run each)\n", pages,
              plain ? " plain" : labelled ? " linked, outlined and labelled" : " linked and outlined",
              static_cast<double>(rz::engine::file_size(input)) / 1e6);
  std::printf("engine %.3f s (%zu files)   qpdf --split-pages %.3f s   ratio %.2f\n", engine, written, cli,
              engine / cli);
  return 0;
}
