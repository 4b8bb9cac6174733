// The page-tree edits on one large document, through the engine, beside the
// qpdf command line doing the nearest job. Prints seconds (best of 3) and
// output sizes. Two layouts: every page with resources of its own, and one
// resource dictionary shared by all pages (which the extracts must trim).
//
//   page_edits_bench [pages]   (default 1000)

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/split.h"
#include "pdf_engine/organize/transfer_pages.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

// Pages of text with a 64x64 image each and a link to the next page; one
// outline item per ten pages. (Not add_bench_page: in the shared layout every
// page's image needs a name of its own in the one dictionary.)
void generate(const std::string& path, int pages, bool shared_resources) {
  auto doc = PdfDocument::create("1.7");
  PdfObject font = doc.add_object(
      PdfObject::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  PdfObject shared_images = PdfObject::dictionary();
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    // 64 x 64 pixels at three bytes each make 12288 bytes, which must agree with the Width, Height
    // and DeviceRGB 8-bit entries given to new_stream below.
    std::string pixels(64 * 64 * 3, '\0');
    // Adding the page index gives each page different pixels, while a second run generates the
    // same ones. The seed must not be zero, because the shifts and xors below would then yield
    // zero for ever.
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(p);
    for (auto& byte : pixels) {
      // One xorshift step per byte. Such noise hardly compresses, so the images keep about 12 kB a
      // page, or some 12 MB for 1000 pages.
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      byte = static_cast<char>(state & 0xFF);
    }
    PdfObject image =
        doc.new_stream(pixels, PdfObject::parse("<< /Type /XObject /Subtype /Image /Width 64 "
                                                "/Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    const std::string name = "Im" + std::to_string(p);
    // The matrix scales the unit image to 100 x 100 points at (400, 600). T* moves down by the
    // 14-point leading, so the 40 baselines run from 780 to 780 - 39 * 14 = 234, clear of the link
    // rectangle that ends at 70.
    std::string content = "q 100 0 0 100 400 600 cm /" + name + " Do Q BT /F1 11 Tf 14 TL 50 780 Td\n";
    for (int line = 0; line < 40; ++line) {
      content += "(Page " + std::to_string(p + 1) + " line " + std::to_string(line + 1) +
                 ": the quick brown fox jumps over the lazy dog) Tj T*\n";
    }
    content += "ET";
    PdfObject page = PdfObject::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    PdfObject xobjects = PdfObject::dictionary();
    xobjects.set(name, image);
    // In the shared layout the page gets no Resources yet; they are set once the loop has
    // collected the images of all pages.
    if (shared_resources) {
      shared_images.set(name, image);
    } else {
      PdfObject resources = PdfObject::dictionary();
      PdfObject fonts = PdfObject::dictionary();
      fonts.set("F1", font);
      resources.set("Font", fonts);
      resources.set("XObject", xobjects);
      page.set("Resources", resources);
    }
    page.set("Contents", doc.new_stream(content));
    // Pages become indirect objects here because the links and outline items below refer to them,
    // and later keys are set through these handles.
    list.push_back(doc.add_object(page));
  }
  // The last page has no next one and gets no link, so 1000 pages carry 999. Writing p + 1 < size
  // keeps the unsigned comparison right for an empty list, where size - 1 would wrap.
  for (std::size_t p = 0; p + 1 < list.size(); ++p) {
    PdfObject link =
        PdfObject::parse("<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Border [0 0 0] >>");
    // The destination refers to the page object itself, so extracting page 5 alone meets a link
    // whose target, page 6, is not among the chosen pages.
    link.set("Dest", PdfObject::array({list[p + 1], PdfObject::name("Fit")}));
    list[p].set("Annots", PdfObject::array({doc.add_object(link)}));
  }
  if (shared_resources) {
    PdfObject resources = PdfObject::dictionary();
    PdfObject fonts = PdfObject::dictionary();
    fonts.set("F1", font);
    resources.set("Font", fonts);
    resources.set("XObject", doc.add_object(shared_images));
    // Made indirect so that each page holds a reference to one dictionary instead of a copy
    // listing every image.
    PdfObject shared = doc.add_object(resources);
    for (auto& page : list) page.set("Resources", shared);
  }
  doc.set_page_list(list);
  PdfObject outline_root = doc.add_object(PdfObject::parse("<< /Type /Outlines >>"));
  PdfObject previous;
  int items = 0;
  // 1000 pages give 100 items, titled Page 1, Page 11 and so on up to Page 991.
  for (std::size_t p = 0; p < list.size(); p += 10) {
    PdfObject item = PdfObject::dictionary();
    item.set("Title", PdfObject::text_string("Page " + std::to_string(p + 1)));
    item.set("Parent", outline_root);
    item.set("Dest", PdfObject::array({list[p], PdfObject::name("Fit")}));
    // The item must be indirect before it is linked: First, Next, Prev and Last are references to
    // objects in the file, and the next round still sets Next on this one through previous.
    item = doc.add_object(item);
    if (items == 0) outline_root.set("First", item);
    if (items > 0) {
      previous.set("Next", item);
      item.set("Prev", previous);
    }
    previous = item;
    ++items;
  }
  outline_root.set("Last", previous);
  // All items sit at the top level with no children, so the count of visible entries is simply the
  // number of items.
  outline_root.set("Count", PdfObject::integer(items));
  doc.catalog().set("Outlines", outline_root);
  rz::engine::save_document_to_path(doc, path);
}

void qpdf(const std::vector<std::string>& argv) {
  std::vector<std::string> full{"qpdf"};
  full.insert(full.end(), argv.begin(), argv.end());
  const auto r = rz::test::run_program(full);
  // qpdf exits with 3 when it wrote its output but had warnings, so that counts as success. Other
  // failures are printed and the bench goes on.
  if (r.status != 0 && r.status != 3) std::fprintf(stderr, "qpdf failed: %s\n", r.err.c_str());
}

double megabytes(const std::string& path) {
  return static_cast<double>(rz::engine::file_size(path)) / 1e6;
}

// Reads the sizes from disk, so call it before another job overwrites the outputs. A cli time of 0
// means there is no qpdf counterpart, and cli_out is then not looked at.
void row(const char* job, double engine, const std::string& engine_out, double cli,
         const std::string& cli_out) {
  std::printf("  %-28s engine %7.3f s %7.2f MB", job, engine, megabytes(engine_out));
  if (cli > 0) std::printf("   qpdf %7.3f s %7.2f MB", cli, megabytes(cli_out));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The jobs below name pages 5 and 6, so the document needs at least six pages.
  const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
  rz::test::TempDir dir;
  const std::string n = std::to_string(pages), half = std::to_string(pages / 2);
  for (const bool shared : {false, true}) {
    const auto input = dir.file(shared ? "shared.pdf" : "own.pdf");
    generate(input, pages, shared);
    // Read outside the timed sections, for the two jobs that take the document from memory.
    const auto bytes = rz::engine::read_whole_file(input);
    std::printf("%d pages, %s resources (%.1f MB), best of 3\n", pages, shared ? "shared" : "own",
                megabytes(input));
    const auto out = dir.file("engine.pdf"), cli_out = dir.file("qpdf.pdf");

    double e = rz::test::best_seconds(3, [&] { rz::engine::delete_pages_file(input, out, {5}); });
    // The dot stands for the input file and z for its last page, so the ranges cover all pages but
    // 5.
    double c = rz::test::best_seconds(3, [&] { qpdf({input, "--pages", ".", "1-4,6-z", "--", cli_out}); });
    row("delete one page", e, out, c, cli_out);

    e = rz::test::best_seconds(3, [&] { rz::engine::reorder_or_extract_pages_file(input, out, {5}); });
    c = rz::test::best_seconds(3, [&] { qpdf({"--empty", "--pages", input, "5", "--", cli_out}); });
    row("extract one page", e, out, c, cli_out);

    std::vector<std::uint32_t> reversed;
    // Page numbers count from 1, and the list is built before timing starts. It matches qpdf's
    // descending range z-1.
    for (int p = pages; p >= 1; --p) reversed.push_back(static_cast<std::uint32_t>(p));
    e = rz::test::best_seconds(3, [&] { rz::engine::reorder_or_extract_pages_file(input, out, reversed); });
    c = rz::test::best_seconds(3, [&] { qpdf({"--empty", "--pages", input, "z-1", "--", cli_out}); });
    row("reverse every page", e, out, c, cli_out);

    // The empty list is the counterpart of --rotate without a page range, which turns all pages.
    e = rz::test::best_seconds(3, [&] { rz::engine::rotate_pages_file(input, out, {}, 90); });
    c = rz::test::best_seconds(3, [&] { qpdf({input, "--rotate=+90", cli_out}); });
    row("rotate every page", e, out, c, cli_out);

    e = rz::test::best_seconds(
        3, [&] { rz::engine::insert_blank_page_file(input, out, static_cast<std::uint32_t>(pages / 2)); });
    row("insert a blank page", e, out, 0, cli_out);

    const auto parts = dir.path() / "parts";
    // Does not fail when the second layout finds the folder already there.
    std::filesystem::create_directories(parts);
    e = rz::test::best_seconds(3,
                               [&] { rz::engine::split_document(input, parts.string(), "every_n", "100"); });
    // qpdf puts the page range of each part before the extension of q.pdf. The output is several
    // files, so the line below prints times without sizes.
    c = rz::test::best_seconds(3, [&] { qpdf({input, "--split-pages=100", (parts / "q.pdf").string()}); });
    std::printf("  %-28s engine %7.3f s            qpdf %7.3f s\n", "split into parts of 100", e, c);

    e = rz::test::best_seconds(3, [&] {
      const auto result =
          rz::engine::insert_pdf_pages_bytes(bytes, input, static_cast<std::uint32_t>(pages / 2));
      // Writing the result is timed too, since qpdf's time includes writing its output.
      rz::test::write_file(out, result.first);
    });
    c = rz::test::best_seconds(3, [&] {
      qpdf({"--empty", "--pages", input, "1-" + half, input, input, half + "-z", "--", cli_out});
    });
    row("insert the file into itself", e, out, c, cli_out);

    e = rz::test::best_seconds(3, [&] {
      // The same buffer serves as source and target, like the qpdf call below that takes the whole
      // input and then its page 5.
      const auto result = rz::engine::copy_page_between_documents(bytes, 5, bytes);
      rz::test::write_file(out, result.first);
    });
    c = rz::test::best_seconds(3, [&] { qpdf({"--empty", "--pages", input, input, "5", "--", cli_out}); });
    row("copy a page to the end", e, out, c, cli_out);
  }
  return 0;
}
