/*
 * Builds the two-column PDFs that text tests read back. One route writes each PDF object by hand
 * through RawPdf, so positions and reading order are known exactly; the other composes a flat
 * OpenDocument file and has office_to_pdf lay it out. Both take their words from small
 * deterministic generators, so a test can call the same generator again to know what text to
 * expect.
 */
#include "support/column_pdf.h"

#include "support/office_package.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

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
    // Objects 1 to 3 are kept for the catalog, the page tree and the font, so page 1 gets objects
    // 4 and 5, page 2 gets 6 and 7.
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
        // The text goes between parentheses without escaping, which holds as long as
        // column_line_text yields only letters, digits and spaces.
        ops += "(" + column_line_text(p, column, line) + ") Tj T*\n";
      }
      ops += "ET\n";
    }
    pdf.stream(content, "", ops);
  }
  // The page tree has to wait for the loop, which collects the Kids; references to objects 2 and 3
  // may point forward.
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// The counter goes up before its use and stays with the caller, so numbering runs on from one
// sentence to the next. From 0 the first words are "results1" (7 % 12) and "system2" (14 % 12). As
// 7 and 12 share no factor, twelve words in a row use the whole vocabulary.
std::string numbered_sentence(int& counter, int words) {
  static const char* const kWords[] = {"model", "usefulness", "system", "adoption", "measure", "intention",
                                       "survey", "results",    "theory", "context",  "users",   "effect"};
  std::string text;
  for (int w = 0; w < words; ++w) {
    ++counter;
    text += (w ? " " : "") + std::string(kWords[(counter * 7) % 12]) + std::to_string(counter);
  }
  return text + ".";
}

std::string two_column_paper_pdf(const std::string& folder, int sections) {
  // One counter serves the whole paper: a section takes 6 * 70 = 420 numbers, so section 2 begins
  // with word 421.
  int counter = 0;
  std::string body;
  for (int section = 1; section <= sections; ++section) {
    body += "<text:p text:style-name=\"Head\">" + std::to_string(section) + " Section heading" +
            std::to_string(section) + "</text:p>";
    for (int p = 0; p < 6; ++p) body += "<text:p text:style-name=\"Body\">" + numbered_sentence(counter, 70) + "</text:p>";
  }
  const std::string fodt =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
      "<office:automatic-styles>"
      "<style:style style:name=\"Title\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"center\"/><style:text-properties fo:font-size=\"18pt\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Byline\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"center\" fo:margin-bottom=\"0.2in\"/></style:style>"
      "<style:style style:name=\"Head\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:margin-top=\"0.1in\"/><style:text-properties fo:font-size=\"12pt\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Body\" style:family=\"paragraph\"><style:paragraph-properties "
      "fo:text-align=\"justify\" fo:margin-bottom=\"0.05in\"/><style:text-properties fo:font-size=\"10pt\"/>"
      "</style:style>"
      "<style:style style:name=\"Columns\" style:family=\"section\"><style:section-properties><style:columns "
      "fo:column-count=\"2\" fo:column-gap=\"0.3in\"/></style:section-properties></style:style>"
      "</office:automatic-styles><office:body><office:text>"
      "<text:p text:style-name=\"Title\">Acceptance of Reading Machines</text:p>"
      "<text:p text:style-name=\"Byline\">Ada Writer, Faculty of Letters</text:p>"
      "<text:section text:style-name=\"Columns\" text:name=\"Body\">" +
      body + "</text:section></office:text></office:body></office:document>";
  const std::string source = folder + "/paper.fodt";
  write_file(source, fodt);
  return office_to_pdf(source, folder);
}

}  // namespace rz::test
