/*
 * Renders a PDF page to pixels with pdftoppm and lets tests compare colours at given points.
 * render_page parses the binary PPM that the tool writes into rgb, three bytes per pixel, row by
 * row from the top; at() and near() index into it. A failed run or an unexpected header gives a
 * Raster without pixels instead of an exception.
 */
#include "support/raster.h"

#include <cctype>

#include "support/tools.h"

namespace rz::test {
namespace {

// Reads one header number of a binary PPM, skipping white space and comments.
bool read_number(const Bytes& data, std::size_t& pos, int& value) {
  while (pos < data.size()) {
    if (data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else if (std::isspace(data[pos])) {
      ++pos;
    } else {
      break;
    }
  }
  // Fails without touching `value` when no digit follows.
  if (pos >= data.size() || !std::isdigit(data[pos])) return false;
  value = 0;
  while (pos < data.size() && std::isdigit(data[pos])) value = value * 10 + (data[pos++] - '0');
  return true;
}

}  // namespace

Rgb8 Raster::at(int x, int y) const {
  // Far outside 0 to 255, so near() fails off the page for any ordinary tolerance.
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1000, -1000, -1000};
  // At width 10, the pixel (2, 1) starts at byte (10 + 2) * 3 = 36.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Raster::near(int x, int y, Rgb8 colour, int tolerance) const {
  const Rgb8 p = at(x, y);
  const auto close = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  return close(p.r, colour.r) && close(p.g, colour.g) && close(p.b, colour.b);
}

Raster render_page(const std::string& pdf_path, int page, int dpi) {
  TempDir dir;
  const std::string prefix = dir.file("page");
  // -singlefile leaves the page number out of the file name, so the output is exactly prefix +
  // ".ppm".
  const auto result = run_program({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                                   std::to_string(page), "-singlefile", pdf_path, prefix});
  Raster raster;
  if (result.status != 0) return raster;
  const Bytes data = read_file(prefix + ".ppm");
  std::size_t pos = 2;
  int max_value = 0;
  if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return raster;
  if (!read_number(data, pos, raster.width) || !read_number(data, pos, raster.height) ||
      !read_number(data, pos, max_value) || max_value != 255) {
    return {};
  }
  // Exactly one white space byte separates header and pixels; skipping more could swallow pixel
  // bytes that look like white space. After "P6\n2 2\n255\n" the pixels start at 11 and take 2 * 2
  // * 3 = 12 bytes.
  ++pos;
  const std::size_t size = static_cast<std::size_t>(raster.width) * raster.height * 3;
  if (data.size() < pos + size) return {};
  raster.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                    data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return raster;
}

}  // namespace rz::test
