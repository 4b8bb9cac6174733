#pragma once
// What the benchmarks share: timing a run, and generated pages that weigh what
// real documents do (a text body and a photograph-like image on every page).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::test {

// The fastest of `runs` runs of `f`, in seconds: the figure least disturbed by
// whatever else the machine is doing.
template <class F>
double best_seconds(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Ends the benchmark with `what` on stderr unless `ok`.
void bench_require(bool ok, const std::string& what);

struct BenchPageStyle {
  int image_side = 64;                                    // pixels of the square RGB image
  std::string_view image_matrix = "100 0 0 100 400 600";  // where it is drawn ("cm" operands)
  int lines = 40;                                         // lines of 11-point Helvetica text
};

// An indirect A4 page drawing `style.lines` lines ("<label> line N: ...") in
// `font` (resource F1) and one image of noisy pixels seeded by `seed` (Im1).
rz::pdf::PdfObject add_bench_page(rz::pdf::PdfDocument& doc, const rz::pdf::PdfObject& font,
                                  const BenchPageStyle& style, const std::string& label, std::uint32_t seed);

// An indirect standard Helvetica font with WinAnsi encoding.
rz::pdf::PdfObject add_bench_font(rz::pdf::PdfDocument& doc);

}  // namespace rz::test
