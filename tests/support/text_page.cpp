/*
 * Writes the given lines into a one-page PDF, has pdftoppm turn it into a PNG inside a temporary
 * folder, and returns the image's bytes, which are read before the folder is removed.
 */
#include "support/text_page.h"

#include <stdexcept>

#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::test {
namespace {

std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    // Parentheses and backslashes delimit or escape PDF strings, so "a(b" becomes "(a\(b)".
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

Bytes render_text_page_png(const std::vector<std::string>& lines, const TextPageLayout& layout, int dpi) {
  // PDF measures y from the bottom: with the default layout the first baseline is at 842 - 72 =
  // 770.
  std::string content = "BT /F1 " + std::to_string(layout.font_size) + " Tf " +
                        std::to_string(layout.leading_pt) + " TL " + std::to_string(layout.left_pt) + " " +
                        std::to_string(layout.height_pt - layout.top_pt) + " Td\n";
  // T* moves down by the leading set with TL, so an empty line still takes up its height.
  for (const std::string& line : lines) content += pdf_string(line) + " Tj T*\n";
  content += "ET";
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(layout.width_pt) + " " +
                    std::to_string(layout.height_pt) +
                    "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  pdf.stream(4, "", content);
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");

  TempDir dir;
  write_file(dir.file("page.pdf"), pdf.bytes());
  // With -singlefile the last argument is the name without its extension, giving page.png with no
  // page number.
  const RunResult r = run_program(
      {"pdftoppm", "-r", std::to_string(dpi), "-png", "-singlefile", dir.file("page.pdf"), dir.file("page")});
  if (r.status != 0) throw std::runtime_error("pdftoppm failed: " + r.err);
  return read_file(dir.file("page.png"));
}

}  // namespace rz::test
