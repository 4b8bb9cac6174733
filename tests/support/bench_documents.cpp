/*
 * Builds PDF pages with a noisy image and numbered lines of text, and ends the program when a
 * required condition fails. The font is added to the document first and its object handed to each
 * page, so many pages can share one font. Page content depends only on the style, label and seed,
 * so equal arguments give equal pages.
 */
#include "support/bench_documents.h"

#include <cstdio>
#include <cstdlib>

namespace rz::test {

using rz::pdf::PdfObject;

PdfObject add_bench_font(rz::pdf::PdfDocument& doc) {
  return doc.add_object(
      PdfObject::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
}

PdfObject add_bench_page(rz::pdf::PdfDocument& doc, const PdfObject& font, const BenchPageStyle& style,
                         const std::string& label, std::uint32_t seed) {
  // Noisy pixels, so image data compresses as badly as photographs do.
  const auto side = static_cast<std::size_t>(style.image_side);
  std::string pixels(side * side * 3, '\0');
  // Zero would stay zero through the shifts below and give a black image, so the seed is added to
  // a non-zero start.
  std::uint32_t state = 2463534242u + seed;
  for (auto& byte : pixels) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    byte = static_cast<char>(state & 0xFF);
  }
  const std::string size = std::to_string(style.image_side);
  PdfObject image = doc.new_stream(
      pixels, PdfObject::parse("<< /Type /XObject /Subtype /Image /Width " + size + " /Height " + size +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  std::string content =
      "q " + std::string(style.image_matrix) + " cm /Im1 Do Q BT /F1 11 Tf 14 TL 50 780 Td\n";
  for (int line = 0; line < style.lines; ++line) {
    // The label goes into a PDF string unescaped, so it must hold no backslash or unbalanced
    // parenthesis.
    content += "(" + label + " line " + std::to_string(line + 1) +
               ": the quick brown fox jumps over the lazy dog) Tj T*\n";
  }
  content += "ET";
  PdfObject fonts = PdfObject::dictionary();
  fonts.set("F1", font);
  PdfObject xobjects = PdfObject::dictionary();
  xobjects.set("Im1", image);
  PdfObject resources = PdfObject::dictionary();
  resources.set("Font", fonts);
  resources.set("XObject", xobjects);
  PdfObject page = PdfObject::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.set("Resources", resources);
  page.set("Contents", doc.new_stream(content));
  return doc.add_object(page);
}

// std::exit does not unwind the stack, so destructors of the caller's local objects do not run.
void bench_require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

}  // namespace rz::test
