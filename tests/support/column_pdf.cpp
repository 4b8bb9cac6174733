#include "support/column_pdf.h"

#include "support/raw_pdf.h"

namespace rz::test {

std::string column_line_text(int page, int column, int line) {
  static const char* const kWords[] = {"amber", "birch", "cedar", "delta",
                                       "ember", "fjord", "grove", "heron"};
  return std::string(column == 0 ? "West" : "East") + " p" + std::to_string(page) + " l" +
         std::to_string(line) + " " + kWords[(page + line) % 8] + " " +
         kWords[(page * 3 + line + column) % 8] + " river";
}

Bytes two_column_pdf(int pages, int lines) {
  RawPdf pdf;
  std::string kids;
  for (int p = 1; p <= pages; ++p) {
    const int page = 2 + 2 * p, content = 3 + 2 * p;
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
                   std::to_string(content) + " 0 R >>");
    std::string ops;
    for (int column = 0; column < 2; ++column) {
      ops += "BT /F1 11 Tf 14 TL " + std::string(column == 0 ? "72" : "330") + " 770 Td\n";
      for (int line = 1; line <= lines; ++line) {
        ops += "(" + column_line_text(p, column, line) + ") Tj T*\n";
      }
      ops += "ET\n";
    }
    pdf.stream(content, "", ops);
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

}  // namespace rz::test
