/*
 * Produces the fixed frame of a PowerPoint package: the presentation, one master, one blank
 * layout, a theme and the relationships that join them. Slides are only announced here, numbered
 * from 1 to the shape's count; the caller has to add each slide and its relationships under the
 * names this code gives. A slide's text is the head, then its shapes, then the tail. The parts
 * find one another through relationship ids, so an r:id in one part must match an Id in that
 * part's own relationships.
 */
#include "pdf_engine/ooxml/presentation_package.h"

#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/xml_builder.h"

namespace rz::engine::ooxml {
namespace {

// An empty shape tree: the group's own properties are required.
constexpr std::string_view kEmptyShapeTree =
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr></p:spTree>";

// Returns the root's start tag without its closing bracket, so a caller can still add attributes,
// as the layout does with its type. The a, r and p prefixes used in the bodies are declared here.
std::string presentation_part_open(std::string_view element) {
  XmlText xml;
  xml << kXmlDeclaration << "\n<" << element << " xmlns:a=\"" << kNsDrawing << "\" xmlns:r=\""
      << kNsRelationships << "\" xmlns:p=\"" << kNsPresentation << "\"";
  return xml.take();
}

// Content types name parts with a leading slash, while the package's member names have none; hence
// the slash put before slide_part_name.
std::string content_type_lines(const PresentationShape& shape) {
  std::string lines;
  if (shape.jpeg_media) lines += kJpegDefault;
  lines +=
      override_line("/ppt/presentation.xml",
                    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml");
  lines += override_line("/ppt/slideMasters/slideMaster1.xml",
                         "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml");
  lines += override_line("/ppt/slideLayouts/slideLayout1.xml",
                         "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml");
  lines += override_line("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
  for (std::size_t n = 1; n <= shape.slides; ++n) {
    lines += override_line("/" + slide_part_name(n),
                           "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
  }
  return lines;
}

// Refers to the master and the slides by the ids that presentation_relationships hands out, so the
// two functions must change together. Master ids start at 2147483648 in this format, above the
// range for slides.
std::string presentation(const PresentationShape& shape) {
  XmlText xml;
  xml << presentation_part_open("p:presentation") << ">\n"
      << "  <p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdMaster1\"/></p:sldMasterIdLst>\n"
      << "  <p:sldIdLst>\n";
  for (std::size_t n = 1; n <= shape.slides; ++n) {
    // Slide ids must be at least 256, so slide 1 gets 256 and slide 3 gets 258, paired with rId1
    // and rId3.
    xml << "    <p:sldId id=\"" << 255 + n << "\" r:id=\"rId" << n << "\"/>\n";
  }
  // Sizes are in EMU, 914400 to the inch: the notes page of 6858000 by 9144000 is 7.5 by 10
  // inches.
  xml << "  </p:sldIdLst>\n"
      << "  <p:sldSz cx=\"" << shape.width_emu << "\" cy=\"" << shape.height_emu << "\""
      << (shape.screen_4x3 ? " type=\"screen4x3\"" : "") << "/>\n"
      << "  <p:notesSz cx=\"6858000\" cy=\"9144000\"/>\n"
      << "</p:presentation>";
  return xml.take();
}

// Targets are relative to the ppt folder, so "slides/slide1.xml" means the member that
// slide_part_name(1) names. The master and theme ids carry words, which keeps them apart from the
// numbered slide ids.
std::string presentation_relationships(std::size_t slides) {
  std::string lines;
  for (std::size_t n = 1; n <= slides; ++n) {
    lines +=
        relationship_line("rId" + std::to_string(n), kRelSlide, "slides/slide" + std::to_string(n) + ".xml");
  }
  lines += relationship_line("rIdMaster1", kRelSlideMaster, "slideMasters/slideMaster1.xml");
  lines += relationship_line("rIdTheme1", kRelTheme, "theme/theme1.xml");
  return relationships(lines);
}

// The background reference 1001 picks the first entry of the theme's background fills and colours
// it with bg1, which the colour map below turns into lt1, the window colour. The layout's id
// continues from the master's 2147483648 because masters and layouts share one range and may not
// repeat an id. Its rId1 is the layout relationship written in add_presentation_parts.
std::string slide_master() {
  XmlText xml;
  xml << presentation_part_open("p:sldMaster") << ">\n"
      << "  <p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
      << kEmptyShapeTree << "</p:cSld>\n"
      << "  <p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
         "accent2=\"accent2\" "
         "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
         "folHlink=\"folHlink\"/>\n"
      << "  <p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>\n"
      << "</p:sldMaster>";
  return xml.take();
}

// A layout without placeholders, so slides based on it inherit no boxes to fill in. Its colours
// come from the master's map.
std::string slide_layout() {
  XmlText xml;
  xml << presentation_part_open("p:sldLayout") << " type=\"blank\" preserve=\"1\">\n"
      << "  <p:cSld name=\"Blank\">" << kEmptyShapeTree << "</p:cSld>\n"
      << "  <p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>\n"
      << "</p:sldLayout>";
  return xml.take();
}

// The format expects a complete theme: twelve named colours, a major and a minor font, and at
// least three entries in each of the four style lists. Leaving any of these out makes the part
// invalid.
std::string theme() {
  // The name is used for both the opening and the closing tag, so colour("dk2", "0F172A") gives a
  // whole dk2 element on a line of its own.
  const auto colour = [](std::string_view name, std::string_view rgb) {
    XmlText line;
    line << "      <a:" << name << "><a:srgbClr val=\"" << rgb << "\"/></a:" << name << ">\n";
    return line.take();
  };
  // phClr stands for the colour given by whatever refers to the style, as bg1 is by the master's
  // background.
  constexpr std::string_view kPlaceholderFill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  // Repeats one entry to reach the required three, so the subtle, moderate and intense variants
  // look the same.
  const auto three = [](std::string_view item) {
    std::string out;
    for (int i = 0; i < 3; ++i) out.append(item);
    return out;
  };
  // The line styles do differ: at 12700 EMU to the point, their widths of 9525, 25400 and 38100
  // are 0.75, 2 and 3 points.
  XmlText xml;
  xml << kXmlDeclaration << "\n<a:theme xmlns:a=\"" << kNsDrawing << "\" name=\"RovoziRov\">\n"
      << "  <a:themeElements>\n"
      << "    <a:clrScheme name=\"RovoziRov\">\n"
      << "      <a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>\n"
      << "      <a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>\n"
      << colour("dk2", "0F172A") << colour("lt2", "F1F5F9") << colour("accent1", "2563EB")
      << colour("accent2", "DC2626") << colour("accent3", "16A34A") << colour("accent4", "9333EA")
      << colour("accent5", "0891B2") << colour("accent6", "EA580C") << colour("hlink", "1D4ED8")
      << colour("folHlink", "7E22CE") << "    </a:clrScheme>\n"
      << "    <a:fontScheme name=\"RovoziRov\">\n"
      << "      <a:majorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs "
         "typeface=\"\"/></a:majorFont>\n"
      << "      <a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs "
         "typeface=\"\"/></a:minorFont>\n"
      << "    </a:fontScheme>\n"
      << "    <a:fmtScheme name=\"RovoziRov\">\n"
      << "      <a:fillStyleLst>" << three(kPlaceholderFill) << "</a:fillStyleLst>\n"
      << "      <a:lnStyleLst><a:ln w=\"9525\">" << kPlaceholderFill << "</a:ln><a:ln w=\"25400\">"
      << kPlaceholderFill << "</a:ln><a:ln w=\"38100\">" << kPlaceholderFill << "</a:ln></a:lnStyleLst>\n"
      << "      <a:effectStyleLst>" << three("<a:effectStyle><a:effectLst/></a:effectStyle>")
      << "</a:effectStyleLst>\n"
      << "      <a:bgFillStyleLst>" << three(kPlaceholderFill) << "</a:bgFillStyleLst>\n"
      << "    </a:fmtScheme>\n"
      << "  </a:themeElements>\n"
      << "  <a:objectDefaults/>\n"
      << "  <a:extraClrSchemeLst/>\n"
      << "</a:theme>";
  return xml.take();
}

}  // namespace

void add_presentation_parts(ZipPackage& package, const PresentationShape& shape) {
  package.add("[Content_Types].xml", content_types(content_type_lines(shape)));
  package.add("_rels/.rels", package_relationships("ppt/presentation.xml"));
  package.add("ppt/presentation.xml", presentation(shape));
  package.add("ppt/_rels/presentation.xml.rels", presentation_relationships(shape.slides));
  package.add("ppt/slideMasters/slideMaster1.xml", slide_master());
  package.add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
              relationships(relationship_line("rId1", kRelSlideLayout, "../slideLayouts/slideLayout1.xml") +
                            relationship_line("rId2", kRelTheme, "../theme/theme1.xml")));
  package.add("ppt/slideLayouts/slideLayout1.xml", slide_layout());
  package.add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
              relationships(relationship_line("rId1", kRelSlideMaster, "../slideMasters/slideMaster1.xml")));
  package.add("ppt/theme/theme1.xml", theme());
}

// `n` counts from 1, in step with the loops that list the slides.
std::string slide_part_name(std::size_t n) {
  return "ppt/slides/slide" + std::to_string(n) + ".xml";
}

std::string slide_relationships_name(std::size_t n) {
  return "ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels";
}

// Ids in `extra_lines` must differ from rIdLayout, which is taken by the link each slide has to
// its layout.
std::string slide_relationships(std::string_view extra_lines) {
  return relationships(relationship_line("rIdLayout", kRelSlideLayout, "../slideLayouts/slideLayout1.xml") +
                       std::string(extra_lines));
}

// Built on the first call and kept for the rest of the program, so the returned view stays valid
// and simultaneous first calls are handled by the language. The shape tree is left open for the
// slide's shapes, whose ids should start above 1, the id of the tree itself.
std::string_view slide_head() {
  static const std::string head = [] {
    XmlText xml;
    xml << presentation_part_open("p:sld") << ">\n"
        << "  <p:cSld>\n"
        << "    <p:spTree>\n"
        << "      <p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>\n"
        << "      <p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" "
           "y=\"0\"/>"
           "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>\n";
    return xml.take();
  }();
  return head;
}

// Closes what slide_head leaves open, innermost first; a change to the nesting there needs the
// same change here.
std::string_view slide_tail() {
  return "    </p:spTree>\n  </p:cSld>\n</p:sld>";
}

}  // namespace rz::engine::ooxml
