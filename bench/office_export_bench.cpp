// The laid-out Word, PowerPoint and Excel exports, called through the
// dispatcher in process as the page calls them, against `zip -6 -q -r`
// re-packing the very members we wrote (unpacked from our output) followed by
// an fsync of the archive (ours is synced before it replaces its target).
// Prints the best of each side and the ratios.
//
//   office_export_bench [runs]   (default 3)

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "pdf_engine/image/encode.h"
#include "support/bench_documents.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/tools.h"

namespace {

using rz::test::bench_require;
using rz::test::best_seconds;
using rz::test::json_quoted;

// A noisy photograph-like JPEG of at least `bytes` bytes.
rz::Bytes jpeg_of_about(std::size_t bytes) {
  std::mt19937 random(7);
  for (std::uint32_t side = 200;; side += 20) {
    rz::engine::DecodedImage image{side, side, rz::engine::PixelLayout::Rgb, {}};
    image.pixels.resize(std::size_t{side} * side * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      image.pixels[i] = static_cast<std::uint8_t>((i / 3 % side) + (random() % 64));
    }
    rz::Bytes jpeg = rz::engine::encode_jpeg(image, 80);
    if (jpeg.size() >= bytes) return jpeg;
  }
}

struct Figures {
  double ours = 0;
  double zip = 0;
};

// Times `command` writing `output`, then `zip -6 -q -r` of its members.
Figures measure(int runs, const std::string& command, const std::string& args, const std::string& output,
                const rz::test::TempDir& dir) {
  Figures f;
  f.ours = best_seconds(runs, [&] {
    const auto answer = rz::test::call_command(command, args, std::chrono::minutes(10));
    bench_require(answer.ok, command + " failed: " + answer.text);
  });
  const std::string members = dir.file(command + "-members");
  std::filesystem::create_directory(members);
  bench_require(rz::test::run_program({"unzip", "-q", "-o", output, "-d", members}).status == 0,
                "unzip failed");
  const std::string archive = dir.file(command + "-cli.zip");
  f.zip = best_seconds(runs, [&] {
    std::filesystem::remove(archive);
    const auto r = rz::test::run_program(
        {"sh", "-c", "cd \"$1\" && exec zip -6 -q -r \"$2\" .", "sh", members, archive});
    bench_require(r.status == 0, "zip failed: " + r.err);
    const int fd = ::open(archive.c_str(), O_RDONLY);
    bench_require(fd >= 0 && ::fsync(fd) == 0, "cannot sync the archive");
    ::close(fd);
  });
  return f;
}

void report(const char* what, const Figures& f) {
  std::printf("%-22s %.3f s   zip -6 -r + fsync %.3f s   ratio %.2f (at most 1.5)\n", what, f.ours, f.zip,
              f.ours / f.zip);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  rz::test::TempDir dir;
  const std::string picture = json_quoted(rz::test::data_url(jpeg_of_about(150 * 1024), "image/jpeg"));

  // Word: 200 pages of a heading, three paragraphs, a 5 x 5 table and a picture.
  std::string pages = "{\"pages\":[";
  for (int p = 1; p <= 200; ++p) {
    pages += std::string(p > 1 ? "," : "") + "{\"widthPt\":595,\"heightPt\":842,\"blocks\":[" +
             "{\"kind\":\"heading\",\"level\":1,\"text\":\"Chapter " + std::to_string(p) + "\"}";
    for (int i = 0; i < 3; ++i) {
      pages +=
          ",{\"kind\":\"paragraph\",\"runs\":[{\"text\":\"The quarterly figures for the northern region "
          "rose again, while costs stayed where they were. \",\"fontSize\":11},{\"text\":\"Margins improved "
          "by a point.\",\"bold\":true}]}";
    }
    pages += ",{\"kind\":\"table\",\"rows\":[";
    for (int r = 0; r < 5; ++r) {
      pages +=
          std::string(r ? "," : "") + "[\"Region " + std::to_string(r) + "\",\"1,200\",\"3.4\",\"x\",\"y\"]";
    }
    pages += "]},{\"kind\":\"image\",\"jpegDataUrl\":" + picture + ",\"widthPt\":400,\"heightPt\":300}]}";
  }
  pages += "]}";
  const std::string docx = dir.file("bench.docx");
  const Figures word =
      measure(runs, "save_structured_docx",
              "{\"input\":" + pages + ",\"outputPath\":" + json_quoted(docx) + "}", docx, dir);

  // PowerPoint: 200 picture slides.
  std::string slides = "[";
  for (int s = 1; s <= 200; ++s) {
    slides +=
        std::string(s > 1 ? "," : "") + "{\"widthPt\":720,\"heightPt\":540,\"jpegDataUrl\":" + picture + "}";
  }
  slides += "]";
  const std::string pptx = dir.file("bench.pptx");
  const Figures deck =
      measure(runs, "save_structured_pptx",
              "{\"slides\":" + slides + ",\"outputPath\":" + json_quoted(pptx) + "}", pptx, dir);

  // Excel: 20 sheets of 2000 rows of 8 cells, numbers and words.
  std::string sheets = "[";
  for (int s = 1; s <= 20; ++s) {
    sheets += std::string(s > 1 ? "," : "") + "{\"name\":\"Table " + std::to_string(s) + "\",\"rows\":[";
    for (int r = 0; r < 2000; ++r) {
      sheets += r ? ",[" : "[";
      for (int c = 0; c < 8; ++c) {
        sheets += std::string(c ? "," : "") +
                  (c % 2 ? "\"" + std::to_string(r * 8 + c) + "." + std::to_string(c) + "\""
                         : "\"item " + std::to_string(r) + "\"");
      }
      sheets += "]";
    }
    sheets += "]}";
  }
  sheets += "]";
  const std::string xlsx = dir.file("bench.xlsx");
  const Figures book =
      measure(runs, "save_structured_xlsx",
              "{\"sheets\":" + sheets + ",\"outputPath\":" + json_quoted(xlsx) + "}", xlsx, dir);

  std::printf("best of %d runs\n", runs);
  report("save_structured_docx", word);
  report("save_structured_pptx", deck);
  report("save_structured_xlsx", book);
  return 0;
}
