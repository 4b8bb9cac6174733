/*
 * Builds a presentation package in memory, one slide per input, and writes it out once it is
 * complete. The first input's points fix a single slide size, which every later step lays out
 * against. An input with a JPEG data URL becomes a picture slide placed by picture_frame; any
 * other input becomes a title and bullet lines in boxes cut as fractions of the slide. Pictures
 * are decoded while the package is being filled, so a failing decode leaves before write_to is
 * reached.
 */
#include "pdf_engine/ooxml/structured_pptx.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/presentation_package.h"
#include "pdf_engine/ooxml/units.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::bounded;
using ooxml::XmlText;

// A double, so the ratios in structured_slide_size are not cut to whole numbers.
constexpr double kLargestSlideEmu = 51206400;  // 4032 points

// r:embed points at rId1, the id write_structured_pptx gives the image in this slide's
// relationships; the two must change together.
std::string picture_slide(std::size_t n, const PictureFrame& frame) {
  XmlText xml;
  xml << ooxml::slide_head() << "      <p:pic>\n"
      << "        <p:nvPicPr><p:cNvPr id=\"2\" name=\"Page " << n
      << "\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>\n"
      << "        <p:blipFill><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>\n"
      << "        <p:spPr><a:xfrm><a:off x=\"" << frame.x << "\" y=\"" << frame.y << "\"/><a:ext cx=\""
      << frame.width << "\" cy=\"" << frame.height
      << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>\n"
      << "      </p:pic>\n"
      << ooxml::slide_tail();
  return xml.take();
}

std::string text_slide(const payload::PptxSlideInput& input, const SlideSize& size) {
  // Margins: 6 % of the width at the sides and the bottom, 5 % at the top.
  const auto x = static_cast<std::int64_t>(static_cast<double>(size.width) * 0.06);
  // Both side margins come off the width: a slide 7772400 wide has x = 466344 and a box width of
  // 6839712.
  const std::int64_t width = size.width - 2 * x;
  const auto title_y = static_cast<std::int64_t>(static_cast<double>(size.height) * 0.05);
  const auto title_height = static_cast<std::int64_t>(static_cast<double>(size.height) * 0.13);
  const std::int64_t body_y = title_y + title_height + 150000;
  // The bottom margin equals the side margin x. On a very wide, low slide the difference goes
  // negative (51206400 by 711200 has x = 3072384), and the floor keeps the extent positive.
  const std::int64_t body_height = std::max<std::int64_t>(size.height - (x + body_y), 1000000);

  // Title and body share x and width, so the two boxes stay aligned; only the vertical place and
  // height differ.
  const auto shape_frame = [&](XmlText& xml, std::int64_t y, std::int64_t height) {
    xml << "        <p:spPr><a:xfrm><a:off x=\"" << x << "\" y=\"" << y << "\"/><a:ext cx=\"" << width
        << "\" cy=\"" << height
        << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>\n";
  };
  XmlText xml;
  xml << ooxml::slide_head() << "      <p:sp>\n"
      << "        <p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>\n";
  shape_frame(xml, title_y, title_height);
  xml << "        <p:txBody>\n"
      << "          <a:bodyPr wrap=\"square\"/>\n"
      << "          <a:lstStyle/>\n"
      << "          <a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"><a:solidFill><a:srgbClr "
         "val=\"0F172A\"/>"
         "</a:solidFill><a:latin typeface=\"Calibri\"/></a:rPr><a:t>";
  // Only an absent title becomes "Slide"; one that is present but empty stays empty.
  xml.escaped(input.title ? *input.title : "Slide");
  xml << "</a:t></a:r></a:p>\n"
      << "        </p:txBody>\n"
      << "      </p:sp>\n"
      << "      <p:sp>\n"
      << "        <p:nvSpPr><p:cNvPr id=\"3\" name=\"Content\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>\n";
  shape_frame(xml, body_y, body_height);
  xml << "        <p:txBody>\n"
      << "          <a:bodyPr wrap=\"square\"/>\n"
      << "          <a:lstStyle/>\n";
  // An absent list and an empty one are treated alike. A text body must hold at least one
  // paragraph, hence the single space written for both.
  const bool has_lines = input.body_lines && !input.body_lines->empty();
  if (!has_lines) xml << "          <a:p><a:r><a:rPr lang=\"en-US\" sz=\"1500\"/><a:t> </a:t></a:r></a:p>";
  if (has_lines) {
    for (const std::string& line : *input.body_lines) {
      // The negative indent cancels the left margin for the first line, so the bullet hangs and
      // wrapped lines align with the text.
      xml << "          <a:p><a:pPr marL=\"228600\" indent=\"-228600\"><a:buChar "
             "char=\"\xE2\x80\xA2\"/></a:pPr>"
             "<a:r><a:rPr lang=\"en-US\" sz=\"1500\"><a:solidFill><a:srgbClr val=\"1E293B\"/></a:solidFill>"
             "<a:latin typeface=\"Calibri\"/></a:rPr><a:t>";
      xml.escaped(line);
      xml << "</a:t></a:r></a:p>\n";
    }
  }
  xml << "        </p:txBody>\n"
      << "      </p:sp>\n"
      << ooxml::slide_tail();
  return xml.take();
}

}  // namespace

// A page of 612 by 792 points gives 7772400 by 10058400 and is not scaled. One of 14400 by 7200
// gives 182880000 by 91440000, so fit is 0.28 and the result is 51206400 by 25603200. The
// 200-point minimum applies before scaling, so a long, narrow page may end up below it.
SlideSize structured_slide_size(float width_pt, float height_pt) {
  const auto emu = [](float points) {
    return static_cast<double>(
        ooxml::round_half_away_f(bounded(points, 200.0f, ooxml::kLargestPagePoints) * 12700.0f));
  };
  double width = emu(width_pt);
  double height = emu(height_pt);
  // Starting from 1.0 means a slide is only ever shrunk; the smaller ratio wins so that both sides
  // fit.
  const double fit = std::min({1.0, kLargestSlideEmu / width, kLargestSlideEmu / height});
  if (fit < 1.0) {
    // The cap catches a product that floating-point rounding pushes past the limit.
    width = std::min(std::round(width * fit), kLargestSlideEmu);
    height = std::min(std::round(height * fit), kLargestSlideEmu);
  }
  return {static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
}

// On a slide of 9144000 by 6858000, a 612 by 792 page is taller in shape (0.773 against 1.333). It
// gets the full height, a width of 5299364 and x = 1922318.
PictureFrame picture_frame(const SlideSize& slide, float width_pt, float height_pt) {
  // The lower bound is 1 point here, not 200, so a small page keeps its own proportions and the
  // divisor is never zero.
  const double own = static_cast<double>(bounded(width_pt, 1.0f, ooxml::kLargestPagePoints)) /
                     static_cast<double>(bounded(height_pt, 1.0f, ooxml::kLargestPagePoints));
  const double slide_width = static_cast<double>(slide.width);
  const double slide_height = static_cast<double>(slide.height);
  const double shape = slide_width / slide_height;
  if (std::abs(own / shape - 1.0) <= 0.01) return {0, 0, slide.width, slide.height};
  // Wider than the slide: full width; taller: full height.
  const double width = own > shape ? slide_width : slide_height * own;
  const double height = own > shape ? slide_width / own : slide_height;
  return {ooxml::round_half_away((slide_width - width) * 0.5),
          ooxml::round_half_away((slide_height - height) * 0.5), ooxml::round_half_away(width),
          ooxml::round_half_away(height)};
}

std::uint32_t write_structured_pptx(const std::vector<payload::PptxSlideInput>& slides,
                                    const std::string& output_path) {
  if (slides.empty()) throw EngineError::invalid("No slides provided for PowerPoint export");
  // Later slides do not affect the size; their pictures are fitted into it.
  const SlideSize size = structured_slide_size(slides.front().width_pt, slides.front().height_pt);

  ZipPackage package;
  ooxml::PresentationShape shape{slides.size(), size.width, size.height, false, true};
  ooxml::add_presentation_parts(package, shape);
  for (std::size_t n = 1; n <= slides.size(); ++n) {
    const payload::PptxSlideInput& slide = slides[n - 1];
    if (slide.jpeg_data_url) {
      const std::string media = "slide" + std::to_string(n) + ".jpg";
      package.add("ppt/media/" + media, decode_data_url(*slide.jpeg_data_url));
      package.add(ooxml::slide_relationships_name(n), ooxml::slide_relationships(ooxml::relationship_line(
                                                          "rId1", ooxml::kRelImage, "../media/" + media)));
      package.add(ooxml::slide_part_name(n),
                  picture_slide(n, picture_frame(size, slide.width_pt, slide.height_pt)));
    } else {
      package.add(ooxml::slide_relationships_name(n), ooxml::slide_relationships());
      package.add(ooxml::slide_part_name(n), text_slide(slide, size));
    }
  }
  package.write_to(output_path);
  return static_cast<std::uint32_t>(slides.size());
}

}  // namespace rz::engine
