// The two conversion commands, called as the page calls them, against the bare
// soffice command line on the same file with a fresh profile of its own (as
// each command call makes one):
//   combine_any_files_to_pdf of one 50-page DOCX   vs  soffice --convert-to pdf
//   convert_pdf_bytes_to_docx_native of 20 pages   vs  soffice --infilter=writer_pdf_import --convert-to docx
// Runs are interleaved; prints the fastest run of each (the figure least
// disturbed by whatever else the machine is doing) and the ratios.
//
//   conversion_bench [runs]   (default 3)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_engine/compose/text_pages.h"
#include "support/commands.h"
#include "support/tools.h"
#include "support/zip_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

template <typename F>
double seconds_of(F&& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string sentence(unsigned& state) {
  const char* words[] = {"invoice", "payment",  "account", "delivery", "quarterly", "report",    "customer",
                         "balance", "received", "October", "total",    "amount",    "reference", "number"};
  std::string text = "The";
  for (int w = 0; w < 14; ++w) {
    state = state * 1103515245u + 12345u;
    text += std::string(" ") + words[(state >> 16) % 14];
  }
  return text + ".";
}

// Fifty pages of eight paragraphs each, every page after the first opened by
// a page break.
std::vector<std::string> docx_paragraphs() {
  std::vector<std::string> paragraphs;
  unsigned state = 11;
  for (int page = 0; page < 50; ++page) {
    for (int p = 0; p < 8; ++p) {
      std::string text = (page > 0 && p == 0) ? "\f" : "";
      text += "Page " + std::to_string(page + 1) + ". " + sentence(state) + " " + sentence(state) + " " +
              sentence(state);
      paragraphs.push_back(text);
    }
  }
  return paragraphs;
}

std::vector<std::string> pdf_pages() {
  std::vector<std::string> pages;
  unsigned state = 5;
  for (int page = 0; page < 20; ++page) {
    std::string text;
    for (int line = 0; line < 40; ++line) text += sentence(state) + "\n";
    pages.push_back(text);
  }
  return pages;
}

void bare_soffice(const std::vector<std::string>& convert_args, const std::string& input) {
  rz::test::TempDir run;  // fresh profile and output folder
  std::vector<std::string> argv = {"soffice", "-env:UserInstallation=file://" + run.file("profile"), "--headless",
                                   "--norestore"};
  argv.insert(argv.end(), convert_args.begin(), convert_args.end());
  argv.insert(argv.end(), {"--outdir", run.path().string(), input});
  const auto r = rz::test::run_program(argv);
  if (r.status != 0) {
    std::fprintf(stderr, "soffice failed: %s\n", r.err.c_str());
    std::exit(1);
  }
}

void command(const std::string& name, const std::string& args, const std::string& expected) {
  const auto r = rz::test::call_command(name, args, std::chrono::minutes(10));
  if (!r.ok || r.text != expected) {
    std::fprintf(stderr, "%s answered %s\n", name.c_str(), r.text.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  rz::test::TempDir dir;
  const std::string docx = dir.file("long.docx");
  rz::test::write_zip(docx, rz::test::docx_members(docx_paragraphs()));
  const std::string pdf = dir.file("twenty.pdf");
  const rz::Bytes pdf_bytes = rz::engine::build_text_pages_pdf(pdf_pages());
  rz::test::write_file(pdf, pdf_bytes);

  // Page count of the combine's answer, from one run outside the timing.
  const std::string combined = dir.file("combined.pdf");
  const std::string combine_args = "{\"inputPaths\":[" + rz::test::json_quoted(docx) +
                                   "],\"outputPath\":" + rz::test::json_quoted(combined) + "}";
  const auto first = rz::test::call_command("combine_any_files_to_pdf", combine_args, std::chrono::minutes(10));
  if (!first.ok) {
    std::fprintf(stderr, "combine failed: %s\n", first.text.c_str());
    return 1;
  }
  const std::string docx_out = dir.file("out.docx");
  const std::string docx_args = "{\"pdfBytes\":" + rz::test::json_bytes(pdf_bytes) +
                                ",\"outputPath\":" + rz::test::json_quoted(docx_out) + "}";

  std::vector<double> bare_pdf, ours_pdf, bare_docx, ours_docx;
  for (int i = 0; i < runs; ++i) {
    bare_pdf.push_back(seconds_of([&] { bare_soffice({"--convert-to", "pdf"}, docx); }));
    ours_pdf.push_back(seconds_of([&] { command("combine_any_files_to_pdf", combine_args, first.text); }));
    bare_docx.push_back(
        seconds_of([&] { bare_soffice({"--infilter=writer_pdf_import", "--convert-to", "docx"}, pdf); }));
    ours_docx.push_back(seconds_of([&] { command("convert_pdf_bytes_to_docx_native", docx_args, "true"); }));
  }

  const auto report = [](const char* what, double ours, double bare) {
    const double ratio = ours / bare;
    std::printf("%-52s %7.2f s   soffice alone %7.2f s   ratio %.3f (%s)\n", what, ours, bare, ratio,
                ratio <= 1.1 ? "within 1.1x" : "OVER 1.1x");
  };
  std::printf("fastest of %d runs\n", runs);
  report(("combine_any_files_to_pdf, 50-page docx (" + first.text + " pages)").c_str(), fastest(ours_pdf),
         fastest(bare_pdf));
  report("convert_pdf_bytes_to_docx_native, 20-page PDF", fastest(ours_docx), fastest(bare_docx));
  return 0;
}
