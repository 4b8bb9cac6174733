/*
 * Builds a minimal word-processing package of three parts: content types, package relationships
 * and the document. The document is one run of paragraphs, in which each page adds a heading, its
 * trimmed lines and, if another page follows, a break. An empty list still gives a document, with
 * no paragraphs, and a return value of 0.
 */
#include "pdf_engine/ooxml/text_docx.h"

#include "pdf_engine/core/unicode.h"
#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/text_lines.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::XmlText;

std::string document(const std::vector<std::string>& pages) {
  std::size_t size = 256;
  // Only a reservation: half as much again leaves room for markup and escapes.
  for (const std::string& page : pages) size += page.size() + page.size() / 2 + 128;
  XmlText xml;
  xml.reserve(size);
  xml << ooxml::kXmlDeclaration << "\n<w:document xmlns:w=\"" << ooxml::kNsWordprocessing
      << "\">\n  <w:body>\n    ";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    xml << "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Page " << i + 1 << "</w:t></w:r></w:p>";
    for_each_text_line(pages[i], [&](std::string_view line, std::size_t) {
      const std::string_view trimmed = trim_unicode_white_space(line);
      // Leaves the callback for this line only; the walk goes on with the next.
      if (trimmed.empty()) return;
      xml << "<w:p><w:r><w:t xml:space=\"preserve\">";
      xml.escaped(trimmed);
      xml << "</w:t></w:r></w:p>";
    });
    // The last page gets no break, which would otherwise add an empty page at the end.
    if (i + 1 < pages.size()) xml << "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  }
  xml << "\n    <w:sectPr/>\n  </w:body>\n</w:document>";
  return xml.take();
}

}  // namespace

std::uint32_t write_text_docx(const std::vector<std::string>& pages, const std::string& output_path) {
  ZipPackage package;
  package.add("[Content_Types].xml",
              ooxml::content_types(ooxml::override_line(
                  "/word/document.xml",
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")));
  package.add("_rels/.rels", ooxml::package_relationships("word/document.xml"));
  package.add("word/document.xml", document(pages));
  package.write_to(output_path);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace rz::engine
