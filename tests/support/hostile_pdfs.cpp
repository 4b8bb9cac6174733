#include "support/hostile_pdfs.h"

#include "support/raw_pdf.h"

namespace rz::test {

const char* const kHelveticaResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

std::string shows_text(const std::string& text) { return "BT /F1 12 Tf 20 20 Td (" + text + ") Tj ET"; }

rz::Bytes deep_page_tree(int levels) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  for (int n = 2; n < 2 + levels; ++n) {
    const std::string kid = std::to_string(n + 1) + " 0 R";
    const std::string inherited = n == 2 ? std::string(" /MediaBox [0 0 200 300] ") + kHelveticaResources : "";
    pdf.object(n, "<< /Type /Pages /Kids [" + kid + "] /Count 1" + inherited + " >>");
  }
  const int page = 2 + levels;
  pdf.object(page, "<< /Type /Page /Parent " + std::to_string(page - 1) + " 0 R /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
  pdf.stream(page + 1, "", shows_text("Deep"));
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

rz::Bytes page_tree_with_kids(const std::string& kids) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 2 /MediaBox [0 0 200 300] " +
                    std::string(kHelveticaResources) + " >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  pdf.stream(5, "", shows_text("Three"));
  pdf.stream(6, "", shows_text("Four"));
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

rz::Bytes page_named_repeatedly(int times) {
  std::string kids;
  kids.reserve(static_cast<std::size_t>(times) * 6);
  for (int i = 0; i < times; ++i) kids += "3 0 R ";
  return page_tree_with_kids(kids);
}

}  // namespace rz::test
