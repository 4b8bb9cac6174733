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
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;
using Clock = std::chrono::steady_clock;

// Pages of text, each with its own small RGB image (so the file has as many
// image streams as pages, as scanned-and-annotated documents do).
void generate(const std::string& path, int pages, bool object_streams) {
  auto doc = PdfDocument::create("1.7");
  PdfObject font = doc.add_object(PdfObject::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    // Noisy pixels, so image data weighs what photographs do.
    std::string pixels(96 * 96 * 3, '\0');
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(p);
    for (auto& byte : pixels) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      byte = static_cast<char>(state & 0xFF);
    }
    PdfObject image = doc.new_stream(pixels, PdfObject::parse(
        "<< /Type /XObject /Subtype /Image /Width 96 /Height 96 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    std::string content = "q 200 0 0 200 300 500 cm /Im1 Do Q BT /F1 11 Tf 14 TL 50 780 Td\n";
    for (int line = 0; line < 50; ++line) {
      content += "(Page " + std::to_string(p + 1) + " line " + std::to_string(line + 1) +
                 ": the quick brown fox jumps over the lazy dog) Tj T*\n";
    }
    content += "ET";
    PdfObject resources = PdfObject::dictionary();
    PdfObject fonts = PdfObject::dictionary();
    fonts.set("F1", font);
    resources.set("Font", fonts);
    PdfObject xobjects = PdfObject::dictionary();
    xobjects.set("Im1", image);
    resources.set("XObject", xobjects);
    PdfObject page = PdfObject::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    page.set("Resources", resources);
    page.set("Contents", doc.new_stream(content));
    list.push_back(doc.add_object(page));
  }
  doc.set_page_list(list);
  rz::pdf::WriteOptions options;
  options.object_streams =
      object_streams ? rz::pdf::WriteOptions::ObjectStreams::Generate : rz::pdf::WriteOptions::ObjectStreams::Disable;
  rz::engine::save_document_to_path(doc, path, options);
}

template <class F>
double best_of(int runs, F&& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void compare(const std::string& label, const std::string& input, const std::string& out_dir) {
  const double engine = best_of(3, [&] {
    auto doc = rz::engine::load_document_file(input);
    rz::engine::save_document_to_path(doc, out_dir + "/engine.pdf");
  });
  const double cli = best_of(3, [&] {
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
