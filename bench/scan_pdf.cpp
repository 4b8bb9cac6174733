// A big scanned document, and what one page edit of it costs.
//
// The document: 299 A4 pages, each one JPEG picture of a scanned sheet
// (1275 x 1650 pixels of paper grain with dark lines of "print"; 23 distinct
// sheets, each page its own image object) and a one-line page label in
// Helvetica, about 100 MB in all, classic cross-reference table.
//
//   scan_pdf OUTPUT.pdf [pages] [megabytes]   writes the document only
//   scan_pdf --measure [pages] [megabytes]    writes it to a temporary folder
//       and times, best of 3: rotating page 1 through rotate_pages_mem and
//       saving the result through save_working_pdf with no marks (the
//       engine's share of open, Rotate Right, Ctrl+S), against
//       `qpdf --rotate=+90:1` of the same file; and the save's file write
//       against `dd conv=fsync` of the same size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/image/encode.h"
#include "pdf_engine/organize/page_edits.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

constexpr int kSheetWidth = 1275, kSheetHeight = 1650;
constexpr int kDistinctSheets = 23;

// A grey sheet of paper with grain, and lines of dark marks where print is.
rz::engine::DecodedImage sheet(std::uint32_t seed, int grain) {
  rz::engine::DecodedImage image;
  image.width = kSheetWidth;
  image.height = kSheetHeight;
  image.layout = rz::engine::PixelLayout::Rgb;
  image.pixels.resize(static_cast<std::size_t>(kSheetWidth) * kSheetHeight * 3);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-grain, grain);
  std::uniform_int_distribution<int> ink(0, 9);
  for (int y = 0; y < kSheetHeight; ++y) {
    const bool print_row = y > 120 && y < kSheetHeight - 120 && (y / 18) % 2 == 0;
    for (int x = 0; x < kSheetWidth; ++x) {
      int level = 236 + noise(random);
      if (print_row && x > 110 && x < kSheetWidth - 110 && ((x / 9 + y / 36) % 7 != 0) && ink(random) < 6) {
        level = 40 + noise(random);
      }
      const auto v = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
      auto* p = &image.pixels[(static_cast<std::size_t>(y) * kSheetWidth + x) * 3];
      p[0] = v;
      p[1] = v;
      p[2] = static_cast<std::uint8_t>(std::max(0, v - 6));
    }
  }
  return image;
}

// Sheets whose JPEGs together make about `bytes` over `pages` pages: the
// JPEG quality is lowered from 92 until one sheet weighs its share.
std::vector<rz::Bytes> sheets_for(std::uint64_t bytes, int pages) {
  const std::uint64_t share = bytes / static_cast<std::uint64_t>(pages);
  const auto probe = sheet(1, 10);
  int quality = 92;
  while (quality > 20 && rz::engine::encode_jpeg(probe, quality).size() > share) quality -= 4;
  std::vector<rz::Bytes> jpegs;
  for (int i = 0; i < kDistinctSheets; ++i) {
    jpegs.push_back(rz::engine::encode_jpeg(sheet(static_cast<std::uint32_t>(i + 1), 10), quality));
  }
  return jpegs;
}

void write_scan(const std::string& path, int pages, std::uint64_t bytes) {
  const auto jpegs = sheets_for(bytes, pages);
  auto doc = PdfDocument::create("1.4");
  const PdfObject font = rz::test::add_bench_font(doc);
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    const rz::Bytes& jpeg = jpegs[static_cast<std::size_t>(p) % jpegs.size()];
    PdfObject dict = PdfObject::dictionary();
    dict.set("Type", PdfObject::name("XObject"));
    dict.set("Subtype", PdfObject::name("Image"));
    dict.set("Width", PdfObject::integer(kSheetWidth));
    dict.set("Height", PdfObject::integer(kSheetHeight));
    dict.set("ColorSpace", PdfObject::name("DeviceRGB"));
    dict.set("BitsPerComponent", PdfObject::integer(8));
    PdfObject image = doc.new_stream(std::string{}, dict);
    image.set_raw_stream_data(std::string(jpeg.begin(), jpeg.end()), PdfObject::name("DCTDecode"),
                              PdfObject::null());
    const std::string label = "Scanned sheet " + std::to_string(p + 1);
    PdfObject content = doc.new_stream("q 612 0 0 792 0 0 cm /Im1 Do Q BT /F1 9 Tf 40 20 Td (" + label + ") Tj ET");
    PdfObject xobjects = PdfObject::dictionary();
    xobjects.set("Im1", image);
    PdfObject fonts = PdfObject::dictionary();
    fonts.set("F1", font);
    PdfObject resources = PdfObject::dictionary();
    resources.set("XObject", xobjects);
    resources.set("Font", fonts);
    PdfObject page = PdfObject::dictionary();
    page.set("Type", PdfObject::name("Page"));
    PdfObject box = PdfObject::array();
    for (const int v : {0, 0, 612, 792}) box.push_back(PdfObject::integer(v));
    page.set("MediaBox", box);
    page.set("Resources", resources);
    page.set("Contents", content);
    list.push_back(doc.add_object(page));
  }
  doc.set_page_list(list);
  rz::pdf::WriteOptions options;
  options.object_streams = rz::pdf::WriteOptions::ObjectStreams::Disable;
  rz::engine::save_document_to_path(doc, path, options);
}

void measure(const std::string& input, const std::string& dir) {
  const std::uint64_t size = rz::engine::file_size(input);
  const rz::Bytes held = rz::test::read_file(input);
  rz::Bytes turned;
  double rotate = 0, save = 0;
  const double edit = rz::test::best_seconds(3, [&] {
    const auto start = std::chrono::steady_clock::now();
    turned = rz::engine::rotate_pages_bytes(held, {1}, 90);
    const auto middle = std::chrono::steady_clock::now();
    (void)rz::engine::burn_annotations_save(turned, {}, dir + "/saved.pdf");
    const auto end = std::chrono::steady_clock::now();
    rotate = std::chrono::duration<double>(middle - start).count();
    save = std::chrono::duration<double>(end - middle).count();
  });
  rz::test::bench_require(rz::test::qpdf_check(dir + "/saved.pdf"), "the saved file fails qpdf --check");
  const double qpdf = rz::test::best_seconds(3, [&] {
    const auto r = rz::test::run_program({"qpdf", "--rotate=+90:1", input, dir + "/qpdf.pdf"});
    rz::test::bench_require(r.status == 0 || r.status == 3, "qpdf --rotate failed: " + r.err);
  });
  const double dd = rz::test::best_seconds(3, [&] {
    const auto r = rz::test::run_program(
        {"dd", "if=" + input, "of=" + dir + "/dd.pdf", "bs=1M", "conv=fsync", "status=none"});
    rz::test::bench_require(r.status == 0, "dd failed: " + r.err);
  });
  std::printf("scan %.1f MB, %zu bytes appended by the turn\n", size / 1e6, turned.size() - held.size());
  std::printf("engine rotate + save  %.3f s (rotate %.3f, save %.3f)   qpdf --rotate %.3f s   ratio %.2f\n", edit,
              rotate, save, qpdf, edit / qpdf);
  std::printf("save (write + fsync + rename) %.3f s   dd conv=fsync %.3f s   ratio %.2f\n", save, dd, save / dd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_pdf OUTPUT.pdf|--measure [pages] [megabytes]\n");
    return 2;
  }
  const std::string target = argv[1];
  const int pages = argc > 2 ? std::atoi(argv[2]) : 299;
  const std::uint64_t bytes = (argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100) * 1'000'000ull;
  if (target != "--measure") {
    write_scan(target, pages, bytes);
    std::printf("%s: %d pages, %.1f MB\n", target.c_str(), pages, rz::engine::file_size(target) / 1e6);
    return 0;
  }
  rz::test::TempDir dir;
  const auto input = dir.file("scan.pdf");
  write_scan(input, pages, bytes);
  measure(input, dir.path().string());
  return 0;
}
