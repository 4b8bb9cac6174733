// The page-text exports and the archive of page images, called through the
// dispatcher in process as the page calls them, against the command-line tools
// that do the same work: pdftotext on a 1000-page two-column text PDF, and
// `zip -0 -q` of 200 images of 200 KB followed by an fsync of the archive (our
// archive is synced before it replaces its target). Prints the best of each
// side and the ratios.
//
//   text_export_bench [runs]   (default 3)

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/bench_documents.h"
#include "support/column_pdf.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/tools.h"

namespace {

using rz::test::bench_require;
using rz::test::best_seconds;
using rz::test::json_quoted;

void call(const std::string& name, const std::string& args) {
  const auto answer = rz::test::call_command(name, args, std::chrono::minutes(10));
  bench_require(answer.ok, name + " failed: " + answer.text);
}

void fsync_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  bench_require(fd >= 0 && ::fsync(fd) == 0, "cannot sync " + path);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  rz::test::TempDir dir;

  // Text: 1000 pages of two 40-line columns.
  const std::string pdf = dir.file("columns.pdf");
  rz::test::write_file(pdf, rz::test::two_column_pdf(1000, 40));
  const double pdftotext = best_seconds(runs, [&] {
    bench_require(rz::test::run_program({"pdftotext", pdf, dir.file("cli.txt")}).status == 0,
                  "pdftotext failed");
  });
  const auto paths = [&](const std::string& out) {
    return "{\"inputPath\":" + json_quoted(pdf) + ",\"outputPath\":" + json_quoted(dir.file(out));
  };
  const double text =
      best_seconds(runs, [&] { call("export_pdf_to_text", paths("out.txt") + ",\"asMarkdown\":false}"); });
  const double csv = best_seconds(runs, [&] { call("export_pdf_to_csv", paths("out.csv") + "}"); });
  const double docx = best_seconds(runs, [&] { call("export_pdf_to_docx", paths("out.docx") + "}"); });

  // Images: 200 files of 200 KB that do not compress.
  std::mt19937 random(42);
  std::vector<std::string> files;
  std::string entries = "[";
  for (int i = 1; i <= 200; ++i) {
    rz::Bytes image(200 * 1024);
    for (auto& byte : image) byte = static_cast<std::uint8_t>(random());
    const std::string name = "page-" + std::to_string(i) + ".png";
    files.push_back(dir.file(name));
    rz::test::write_file(files.back(), image);
    entries += std::string(i > 1 ? "," : "") + "{\"fileName\":" + json_quoted(name) +
               ",\"dataUrl\":" + json_quoted(rz::test::data_url(image)) + "}";
  }
  entries += "]";
  const std::string zip_args =
      "{\"entries\":" + entries + ",\"outputPath\":" + json_quoted(dir.file("ours.zip")) + "}";
  const std::string cli_zip = dir.file("cli.zip");
  std::vector<std::string> zip_command{"zip", "-0", "-q", "-j", cli_zip};
  zip_command.insert(zip_command.end(), files.begin(), files.end());
  const double zip_cli = best_seconds(runs, [&] {
    std::remove(cli_zip.c_str());
    bench_require(rz::test::run_program(zip_command).status == 0, "zip failed");
    fsync_file(cli_zip);
  });
  const double zip_ours = best_seconds(runs, [&] { call("save_images_as_zip", zip_args); });

  std::printf("1000-page two-column text PDF; best of %d runs\n", runs);
  std::printf("pdftotext:            %.3f s\n", pdftotext);
  std::printf("export_pdf_to_text:   %.3f s  ratio %.2f (at most 1.5)\n", text, text / pdftotext);
  std::printf("export_pdf_to_csv:    %.3f s  ratio %.2f (at most 1.5)\n", csv, csv / pdftotext);
  std::printf("export_pdf_to_docx:   %.3f s  ratio %.2f (at most 1.5)\n", docx, docx / pdftotext);
  std::printf("200 images of 200 KB (%.1f MB of JSON)\n", static_cast<double>(zip_args.size()) / 1e6);
  std::printf("zip -0 -q + fsync:    %.3f s\n", zip_cli);
  std::printf("save_images_as_zip:   %.3f s  ratio %.2f (at most 2)\n", zip_ours, zip_ours / zip_cli);
  return 0;
}
