// OCR of one A4 page scanned at 300 dpi through the command
// windows_native_ocr_boxes, called as the page calls it (JSON with the data URL
// in, line boxes as JSON out, on the blocking pool), against the tesseract
// command line reading the same PNG. Prints the median seconds of each and the ratio.
//
//   ocr_page_bench [runs]   (default 3)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "payload/json/parse.h"
#include "payload/json/writer.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/text_page.h"
#include "support/tools.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename F>
double median_seconds(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return median(times);
}

std::vector<std::string> page_text() {
  const char* words[] = {"invoice", "payment",  "account", "delivery", "quarterly", "report",    "customer",
                         "balance", "received", "October", "total",    "amount",    "reference", "number"};
  std::vector<std::string> lines;
  unsigned state = 7;
  for (int line = 0; line < 40; ++line) {
    std::string text = "The";
    for (int w = 0; w < 9; ++w) {
      state = state * 1103515245u + 12345u;
      text += std::string(" ") + words[(state >> 16) % 14];
    }
    text += " " + std::to_string(1000 + line * 37) + ".";
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Both sides read English.
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  ::unsetenv("LANGUAGE");

  rz::test::TextPageLayout layout;  // A4
  layout.font_size = 11;
  layout.leading_pt = 16;
  // Re-encoded so that neither side finds a resolution in the file.
  const rz::Bytes png = rz::engine::encode_png(
      rz::engine::decode_image_bytes(rz::test::render_text_page_png(page_text(), layout, 300)));
  rz::test::TempDir dir;
  const std::string path = dir.file("page.png");
  rz::test::write_file(path, png);
  std::string args = "{\"pngDataUrl\":";
  rz::payload::append_json_string(args, rz::test::data_url(png));
  args += "}";

  // Tesseract's OpenMP workers spin while idle; the library side runs each
  // recognition on its calling thread, so the like-for-like figure is the
  // command line limited to one thread. Runs alternate so that a change in the
  // machine's load affects both sides alike.
  std::size_t lines = 0;
  std::string cli_text;
  auto tesseract_cli = [&](bool one_thread) {
    one_thread ? ::setenv("OMP_THREAD_LIMIT", "1", 1) : ::unsetenv("OMP_THREAD_LIMIT");
    const auto r = rz::test::run_program({"tesseract", path, "stdout", "-l", "eng"});
    if (r.status != 0) {
      std::fprintf(stderr, "tesseract failed: %s\n", r.err.c_str());
      std::exit(1);
    }
    cli_text = r.out;
  };
  std::vector<double> ours_times, cli_one_thread_times;
  for (int i = 0; i < runs; ++i) {
    ours_times.push_back(median_seconds(1, [&] {
      const auto answer = rz::test::call_command("windows_native_ocr_boxes", args);
      if (!answer.ok) {
        std::fprintf(stderr, "windows_native_ocr_boxes failed: %s\n", answer.text.c_str());
        std::exit(1);
      }
      lines = rz::payload::JsonView(rz::payload::parse_json(answer.text)).array_size();
    }));
    cli_one_thread_times.push_back(median_seconds(1, [&] { tesseract_cli(true); }));
  }
  const double ours = median(ours_times);
  const double cli_one_thread = median(cli_one_thread_times);
  const double cli = median_seconds(runs, [&] { tesseract_cli(false); });

  const auto cli_lines = std::count_if(cli_text.begin(), cli_text.end(), [](char c) { return c == '\n'; });
  std::printf("page: 2480 x 3508 pixels, 40 lines of 11-point text; median of %d runs\n", runs);
  std::printf("windows_native_ocr_boxes command:         %.3f s (%zu lines)\n", ours, lines);
  std::printf("tesseract command line, 1 OpenMP thread: %.3f s (%ld text lines with blanks)\n",
              cli_one_thread, static_cast<long>(cli_lines));
  std::printf("tesseract command line, OpenMP default:  %.3f s\n", cli);
  std::printf("ratio ours / command line, 1 thread:     %.2f\n", ours / cli_one_thread);
  std::printf("ratio ours / command line, default:      %.2f\n", ours / cli);
  return 0;
}
