// The two conversion commands, called as the page calls them, against the bare
// soffice command line on the same file, run as a user runs it: with one
// profile of its own that an untimed conversion has warmed before any run is
// timed. Each command is called once untimed first as well; it still makes a
// private profile per call (so no other LibreOffice takes its job over),
// which every timed run of ours pays for.
//   combine_any_files_to_pdf of one 50-page DOCX        vs  soffice --convert-to pdf
//   convert_pdf_bytes_to_docx_native of 20 text pages   vs  soffice --infilter=writer_pdf_import --convert-to docx
//   the same of a 14-page two-column paper (laid out by LibreOffice from a generated text)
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
#include "support/column_pdf.h"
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

// The user's own profile, kept across runs.
const rz::test::TempDir& user_profile() {
  static const rz::test::TempDir profile;
  return profile;
}

void bare_soffice(const std::vector<std::string>& convert_args, const std::string& input) {
  rz::test::TempDir run;  // output folder
  std::vector<std::string> argv = {"soffice", "-env:UserInstallation=file://" + user_profile().file("profile"),
                                   "--headless", "--norestore"};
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
  const std::string paper = rz::test::two_column_paper_pdf(dir.path().string(), 14);
  if (paper.empty()) {
    std::fprintf(stderr, "soffice could not lay out the two-column paper\n");
    return 1;
  }
  const auto docx_args = [&](const rz::Bytes& bytes) {
    return "{\"pdfBytes\":" + rz::test::json_bytes(bytes) + ",\"outputPath\":" +
           rz::test::json_quoted(dir.file("out.docx")) + "}";
  };
  const std::string text_args = docx_args(pdf_bytes);
  const std::string paper_args = docx_args(rz::test::read_file(paper));
  const std::vector<std::string> pdf_import = {"--infilter=writer_pdf_import", "--convert-to", "docx"};

  // Untimed: the user's profile made and warmed, our route's first start.
  bare_soffice({"--convert-to", "pdf"}, docx);
  command("convert_pdf_bytes_to_docx_native", text_args, "true");

  std::vector<double> bare_pdf, ours_pdf, bare_docx, ours_docx, bare_paper, ours_paper;
  for (int i = 0; i < runs; ++i) {
    bare_pdf.push_back(seconds_of([&] { bare_soffice({"--convert-to", "pdf"}, docx); }));
    ours_pdf.push_back(seconds_of([&] { command("combine_any_files_to_pdf", combine_args, first.text); }));
    bare_docx.push_back(seconds_of([&] { bare_soffice(pdf_import, pdf); }));
    ours_docx.push_back(seconds_of([&] { command("convert_pdf_bytes_to_docx_native", text_args, "true"); }));
    bare_paper.push_back(seconds_of([&] { bare_soffice(pdf_import, paper); }));
    ours_paper.push_back(seconds_of([&] { command("convert_pdf_bytes_to_docx_native", paper_args, "true"); }));
  }

  const auto report = [](const std::string& what, double ours, double bare) {
    const double ratio = ours / bare;
    std::printf("%-60s %7.2f s   soffice alone %7.2f s   ratio %.3f (%s)\n", what.c_str(), ours, bare, ratio,
                ratio <= 1.1 ? "within 1.1x" : "OVER 1.1x");
  };
  std::printf("fastest of %d runs, soffice with a warm profile\n", runs);
  report("combine_any_files_to_pdf, 50-page docx (" + first.text + " pages)", fastest(ours_pdf), fastest(bare_pdf));
  report("convert_pdf_bytes_to_docx_native, 20-page PDF", fastest(ours_docx), fastest(bare_docx));
  report("convert_pdf_bytes_to_docx_native, two-column paper (" + rz::test::info_value(rz::test::pdfinfo(paper), "Pages") +
             " pages)",
         fastest(ours_paper), fastest(bare_paper));
  return 0;
}
