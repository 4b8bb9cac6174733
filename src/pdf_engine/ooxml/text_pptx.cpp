/*
 * Works in two stages: plan_text_slides divides the page texts into titled groups of lines, then
 * text_slide_part turns each group into slide XML. The planned slides hold views into the page
 * texts, so the pages must stay alive and unchanged until the last slide is rendered. Planning
 * comes first because the shared presentation parts need the final slide count, which can exceed
 * the number of pages.
 */
#include "pdf_engine/ooxml/text_pptx.h"

#include <algorithm>

#include "pdf_engine/ooxml/presentation_package.h"
#include "pdf_engine/ooxml/text_lines.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::XmlText;

constexpr std::size_t kBodyLinesPerSlide = 22;

}  // namespace

// Positions are fixed in EMU: 457200 on either side of a box 8229600 wide makes 9144000, the full
// width of a ten-inch slide. The title box ends at 1074638, just above the body at 1150000.
std::string text_slide_part(std::string_view title, std::span<const std::string_view> lines,
                            bool shrink_body) {
  XmlText xml;
  xml << ooxml::slide_head() << "      <p:sp>\n"
      << "        <p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>\n"
      << "        <p:spPr><a:xfrm><a:off x=\"457200\" y=\"274638\"/><a:ext cx=\"8229600\" "
         "cy=\"800000\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>\n"
      << "        <p:txBody>\n"
      << "          <a:bodyPr/>\n"
      << "          <a:lstStyle/>\n"
      << "          <a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>";
  xml.escaped(title);
  xml << "</a:t></a:r></a:p>\n"
      << "        </p:txBody>\n"
      << "      </p:sp>\n"
      << "      <p:sp>\n"
      << "        <p:nvSpPr><p:cNvPr id=\"3\" name=\"Content\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>\n"
      << "        <p:spPr><a:xfrm><a:off x=\"457200\" y=\"1150000\"/><a:ext cx=\"8229600\" "
         "cy=\"5200000\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>\n"
      << "        <p:txBody>\n"
      << (shrink_body ? "          <a:bodyPr wrap=\"square\"><a:normAutofit/></a:bodyPr>\n"
                      : "          <a:bodyPr wrap=\"square\"/>\n")
      << "          <a:lstStyle/>\n";
  // A text body needs at least one paragraph, so a slide with only a title gets one holding a
  // space.
  if (lines.empty()) {
    xml << "          <a:p><a:r><a:rPr lang=\"en-US\" sz=\"1400\"/><a:t> </a:t></a:r></a:p>";
  }
  for (const std::string_view line : lines) {
    xml << "          <a:p><a:r><a:rPr lang=\"en-US\" sz=\"1400\"/><a:t>";
    xml.escaped(line);
    xml << "</a:t></a:r></a:p>\n";
  }
  xml << "        </p:txBody>\n"
      << "      </p:sp>\n"
      << ooxml::slide_tail();
  return xml.take();
}

namespace {

// A page of 50 non-blank lines gives a title and 49 body lines, spread over three slides of 22, 22
// and 5. With the title "T" they are headed "T", "T (cont. 2)" and "T (cont. 3)".
void plan_page(std::string_view text, std::size_t position, std::vector<TextSlide>& slides) {
  const std::vector<std::string_view> lines = collect_trimmed_lines(text);
  if (lines.empty()) {
    slides.push_back({"Slide " + std::to_string(position), {}});
    return;
  }
  const std::string title(lines.front());
  // Without this case the loop below would not run for a single line, and the page would get no
  // slide.
  if (lines.size() == 1) {
    slides.push_back({title, {}});
    return;
  }
  std::size_t chunk = 0;
  for (std::size_t first = 1; first < lines.size(); first += kBodyLinesPerSlide, ++chunk) {
    // Caps the last group at the end of the list; `last` is one past its final line.
    const std::size_t last = std::min(first + kBodyLinesPerSlide, lines.size());
    TextSlide slide{chunk == 0 ? title : title + " (cont. " + std::to_string(chunk + 1) + ")", {}};
    slide.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                       lines.begin() + static_cast<std::ptrdiff_t>(last));
    slides.push_back(std::move(slide));
  }
}

}  // namespace

std::vector<TextSlide> plan_text_slides(const std::vector<std::string>& pages) {
  // Static because slides may hold views into the text they are planned from, and they outlive
  // this call.
  static const std::string kEmptyDocument = "(Empty Document)";
  std::vector<TextSlide> slides;
  if (pages.empty()) plan_page(kEmptyDocument, 1, slides);
  for (std::size_t i = 0; i < pages.size(); ++i) plan_page(pages[i], i + 1, slides);
  return slides;
}

std::uint32_t write_text_pptx(const std::vector<std::string>& pages, const std::string& output_path) {
  const std::vector<TextSlide> slides = plan_text_slides(pages);
  ZipPackage package;
  ooxml::PresentationShape shape;
  // Must be set before the shared parts are added, and must match the number of slides added
  // below.
  shape.slides = slides.size();
  ooxml::add_presentation_parts(package, shape);
  // These slides refer to no pictures, so one relationships text serves them all.
  const std::string relationships = ooxml::slide_relationships();
  for (std::size_t n = 1; n <= slides.size(); ++n) {
    package.add(ooxml::slide_relationships_name(n), relationships);
    package.add(ooxml::slide_part_name(n), text_slide_part(slides[n - 1].title, slides[n - 1].lines, false));
  }
  package.write_to(output_path);
  return static_cast<std::uint32_t>(slides.size());
}

}  // namespace rz::engine
