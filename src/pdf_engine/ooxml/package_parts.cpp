/*
 * Builds content types and relationships parts in two layers: the line functions each return one
 * element, and the callers join those lines and pass them to a function that adds the declaration
 * and the root element.
 */
#include "pdf_engine/ooxml/package_parts.h"

#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/xml_builder.h"

namespace rz::engine::ooxml {

std::string content_types(std::string_view lines) {
  XmlText xml;
  xml << kXmlDeclaration << "\n<Types xmlns=\"" << kNsContentTypes << "\">\n"
      << "  <Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
      << "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
      << lines << "</Types>";
  return xml.take();
}

// The values go into the attributes as given, without escaping, so they must already be valid
// attribute text.
std::string override_line(std::string_view part, std::string_view content_type) {
  XmlText xml;
  xml << "  <Override PartName=\"" << part << "\" ContentType=\"" << content_type << "\"/>\n";
  return xml.take();
}

std::string relationships(std::string_view lines) {
  XmlText xml;
  xml << kXmlDeclaration << "\n<Relationships xmlns=\"" << kNsPackageRelationships << "\">\n"
      << lines << "</Relationships>";
  return xml.take();
}

// `id` must be unique within its part, since other parts refer to it. An internal `target` is
// relative to the folder of the part that owns the relationships.
std::string relationship_line(std::string_view id, std::string_view type, std::string_view target) {
  XmlText xml;
  xml << "  <Relationship Id=\"" << id << "\" Type=\"" << type << "\" Target=\"" << target << "\"/>\n";
  return xml.take();
}

std::string package_relationships(std::string_view target) {
  return relationships(relationship_line("rId1", kRelOfficeDocument, target));
}

}  // namespace rz::engine::ooxml
