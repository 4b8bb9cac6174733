/*
 * Builds small PDFs object by object and reads properties of written PDFs back through
 * command-line tools. The builders number their objects by hand, so references inside the
 * dictionary strings must be kept in step with the numbers passed to object() and stream(). The
 * readers run qpdf, pdfinfo or pdftotext on a path and turn the output into one entry per page, in
 * page order, ready to compare with an expected list.
 */
#include "support/page_fixtures.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/tools.h"

namespace rz::test {

// The check is an EXPECT, so a rejected file marks the test as failed but the path is still
// returned and the test goes on.
std::string checked_pdf(const TempDir& dir, const rz::Bytes& bytes, const std::string& name) {
  const auto path = dir.file(name);
  write_file(path, bytes);
  std::string report;
  EXPECT_TRUE(qpdf_check(path, &report)) << report;
  return path;
}

RawPdf labelled_pdf() {
  auto pdf = simple_pdf(5);
  // Replaces the catalog to add the labels. Number tree keys are 0-based page indexes: 0 starts
  // the roman range, 2 the decimal one and 4 the appendix. Each kid's Limits must hold its lowest
  // and highest key.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Kids [20 0 R 21 0 R] >> >>");
  pdf.object(20, "<< /Nums [0 << /S /r >> 2 << /S /D >>] /Limits [0 2] >>");
  pdf.object(21, "<< /Nums [4 << /P (App-) /S /A >>] /Limits [4 4] >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

std::vector<std::string> labels_of(const std::string& path) {
  const auto shown = nlohmann::json::parse(run_program({"qpdf", "--json=2", "--json-key=pages", path}).out);
  std::vector<std::string> labels;
  for (const auto& page : shown.at("pages")) {
    const auto& label = page.at("label");
    if (label.is_null()) {
      labels.push_back("none");
      continue;
    }
    // qpdf writes the prefix as "u:App-" and the style as "/A"; cutting two characters and one
    // leaves "App-" and "A". With the number the label becomes "App-A1", so the fifth page of
    // labelled_pdf does not read "App-A" here.
    std::string text = label.contains("/P") ? label.at("/P").get<std::string>().substr(2) : "";
    if (label.contains("/S")) text += label.at("/S").get<std::string>().substr(1);
    labels.push_back(text + std::to_string(label.value("/St", 1)));
  }
  return labels;
}

RawPdf linked_pdf() {
  RawPdf pdf("1.7");
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /Names << /Dests 30 0 R >> /Dests 31 0 R "
             "/OpenAction [5 0 R /Fit] /AcroForm << /Fields [40 0 R] >> /StructTreeRoot 70 0 R >>");
  // Count is the number of pages below a node, not of its kids: page 3 0 R plus the three under 10
  // 0 R make 4. Objects 3, 4, 5 and 6 are pages 1 to 4.
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 4 /Resources 50 0 R /MediaBox [0 0 500 700] >>");
  pdf.object(10, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /Rotate 90 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 60 0 R /Annots [11 0 R 12 0 R 13 0 R] >>");
  pdf.object(4, "<< /Type /Page /Parent 10 0 R /Contents 61 0 R >>");
  pdf.object(5, "<< /Type /Page /Parent 10 0 R /Contents 62 0 R /Annots [40 0 R] >>");
  pdf.object(6, "<< /Type /Page /Parent 10 0 R /Contents 63 0 R /MediaBox [0 0 300 400] >>");
  pdf.object(11, "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [5 0 R /Fit] >>");
  // A string destination is looked up in the name tree (object 30), while the name /Fourth in the
  // next link is looked up in the catalog's Dests dictionary (object 31). The two links cover both
  // lookups.
  pdf.object(12, "<< /Type /Annot /Subtype /Link /Rect [0 50 50 100] /Dest (third) >>");
  pdf.object(13, "<< /Type /Annot /Subtype /Link /Rect [0 100 50 150] /A << /S /GoTo /D /Fourth >> >>");
  // Count covers the visible items at every level: three at the top plus the child of the open
  // item "Three".
  pdf.object(20, "<< /Type /Outlines /First 21 0 R /Last 24 0 R /Count 4 >>");
  pdf.object(21, "<< /Title (One) /Parent 20 0 R /Next 22 0 R /Dest [3 0 R /Fit] >>");
  pdf.object(22,
             "<< /Title (Three) /Parent 20 0 R /Prev 21 0 R /Next 24 0 R /First 23 0 R /Last 23 0 R "
             "/Count 1 /Dest [5 0 R /Fit] >>");
  pdf.object(23, "<< /Title (Four) /Parent 22 0 R /Dest [6 0 R /Fit] >>");
  pdf.object(24, "<< /Title (Named) /Parent 20 0 R /Prev 22 0 R /Dest (third) >>");
  pdf.object(30, "<< /Names [(third) [5 0 R /Fit]] >>");
  pdf.object(31, "<< /Fourth [6 0 R /Fit] >>");
  // Field and widget are one object, reached both from the form's Fields and from page 3's Annots.
  pdf.object(40,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [10 10 200 40] /P 5 0 R >>");
  pdf.object(50,
             "<< /Font << /F1 51 0 R >> /XObject << /Im1 52 0 R /Im2 53 0 R /Im3 54 0 R /Im4 55 0 R >> >>");
  pdf.object(51, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Image 52 + i and content 60 + i belong to page i + 1. The four gray samples are 0x20, 0x50,
  // 0x80 and 0xB0, so no two images have the same data. The text at y = 300 also fits page 4's
  // box, which is 400 high.
  for (int i = 0; i < 4; ++i) {
    pdf.stream(
        52 + i,
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string(4, static_cast<char>(0x20 + 0x30 * i)));
    pdf.stream(60 + i, "",
               "q 40 0 0 40 20 20 cm /Im" + std::to_string(i + 1) + " Do Q BT /F1 24 Tf 72 300 Td (Page " +
                   std::to_string(i + 1) + ") Tj ET");
  }
  pdf.object(70, "<< /Type /StructTreeRoot /K [71 0 R] >>");
  pdf.object(71, "<< /Type /StructElem /S /P /P 70 0 R /Pg 5 0 R /K 0 >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

RawPdf self_linked_pdf(int pages, const std::string& version) {
  RawPdf pdf(version);
  std::string kids;
  // Pages take the even numbers from 10 and their contents the odd ones, leaving 1 to 3 for
  // catalog, page tree and font. Three pages are 10, 12 and 14, so last is 14. `pages` must be at
  // least 1: with 0, last would be 8, an object that is not written.
  const int last = 10 + 2 * (pages - 1);
  for (int i = 0; i < pages; ++i) {
    const int page = 10 + 2 * i, content = 11 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    const std::string annots =
        i == 0 ? " /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [" + std::to_string(last) +
                     " 0 R /Fit] >> << /Type /Annot /Subtype /Link /Rect [0 50 50 100] /Dest (last) >>]"
               : "";
    pdf.object(page,
               "<< /Type /Page /Parent 2 0 R /StructParents 0 /MediaBox [0 0 595 842] /Resources << /Font << "
               "/F1 3 0 R >> >> "
               "/Contents " +
                   std::to_string(content) + " 0 R" + annots + " >>");
    pdf.stream(content, "", "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(last) [" + std::to_string(last) +
                    " 0 R /Fit]] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

namespace {

// The matches hold iterators into `keep`, not copies, so the caller owns that string and must
// leave it unchanged while using them. The high last page makes pdfinfo list the whole document.
std::vector<std::smatch> page_lines(const std::string& path, const std::regex& pattern, std::string& keep) {
  keep = run_program({"pdfinfo", "-f", "1", "-l", "100000", path}).out;
  std::vector<std::smatch> lines;
  for (std::sregex_iterator it(keep.begin(), keep.end(), pattern), end; it != end; ++it) lines.push_back(*it);
  return lines;
}

}  // namespace

std::vector<int> rotations(const std::string& path) {
  std::string text;
  std::vector<int> result;
  for (const auto& m : page_lines(path, std::regex(R"(Page +\d+ rot: +(\d+))"), text))
    result.push_back(std::stoi(m[1]));
  return result;
}

std::vector<std::string> page_sizes(const std::string& path) {
  std::string text;
  std::vector<std::string> result;
  // The numbers stay as printed: "Page 1 size: 595 x 842 pts" gives "595x842".
  for (const auto& m : page_lines(path, std::regex(R"(Page +\d+ size: +([\d.]+) x ([\d.]+))"), text)) {
    result.push_back(m[1].str() + "x" + m[2].str());
  }
  return result;
}

std::vector<std::string> page_texts(const std::string& path) {
  std::vector<std::string> result;
  const std::string all = pdftotext(path);
  std::string current;
  for (const char c : all) {
    // pdftotext ends each page with a form feed, so a page is stored when one is met. A blank page
    // still adds "", which keeps the index equal to the page number minus one.
    if (c == '\f') {
      const auto first = current.find_first_not_of(" \n");
      const auto last = current.find_last_not_of(" \n");
      result.push_back(first == std::string::npos ? "" : current.substr(first, last - first + 1));
      current.clear();
    } else {
      current += c;
    }
  }
  return result;
}

}  // namespace rz::test
