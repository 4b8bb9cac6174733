/*
 * Writes a Word file or a slide deck from a list of pages, using a page's picture where it has
 * image data and its text lines otherwise. For a picture, load_picture decodes the data URL and
 * takes an aspect ratio from picture_aspect, a drawing helper turns that ratio into a fitted
 * frame, and a relationship id ties the frame to the stored bytes. The Word writer gathers body,
 * relationships and media first and fills its package afterwards, while the slide writer adds
 * parts page by page. In both, the output path is used only once the last page is done.
 */
#include "pdf_engine/ooxml/rich_pages.h"

#include <algorithm>

#include "pdf_engine/core/base64.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/presentation_package.h"
#include "pdf_engine/ooxml/text_lines.h"
#include "pdf_engine/ooxml/text_pptx.h"
#include "pdf_engine/ooxml/units.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::round_half_away;
using ooxml::XmlText;

// In EMU, 914400 to the inch. These are doubles because they are scaled by an aspect ratio and
// rounded only when written.
constexpr double kDocxPictureWidth = 5669280;   // 6.2 inches
constexpr double kDocxPictureHeight = 8229600;  // 9 inches
// Must equal the default size in PresentationShape, which write_rich_pptx leaves as it is;
// otherwise pictures would be fitted and centred for a slide of another size.
constexpr double kSlideWidth = 9144000;
constexpr double kSlideHeight = 6858000;
// A body of more lines than this overflows its box at 14 points.
constexpr std::size_t kBodyLinesThatFit = 22;

// The first paragraph of every page but the first starts a new page itself: a
// paragraph of its own holding the break would follow a picture as tall as
// the page onto a page of its own, leaving it blank.
constexpr std::string_view kNewPage = "<w:pageBreakBefore/>";

// Appends one paragraph holding an inline picture. The page number serves the drawing ids and
// names, while the picture number selects the relationship; they differ once a text page comes
// first, so a picture on page 2 after a text page has id 2 but rId1.
void docx_picture(XmlText& xml, std::size_t page, std::size_t picture, double aspect, bool new_page) {
  double cx = kDocxPictureWidth;
  double cy = aspect * kDocxPictureWidth;
  // Full width is tried first, and a picture that comes out too tall is refitted by height. An
  // aspect of 1.5 gives 8503920, over the limit, so the frame becomes 5486400 by 8229600.
  if (cy > kDocxPictureHeight) {
    cx = kDocxPictureHeight / std::max(aspect, 0.01);
    cy = kDocxPictureHeight;
  }
  const std::int64_t width = round_half_away(cx), height = round_half_away(cy);
  xml << "<w:p>";
  if (new_page) xml << "<w:pPr>" << kNewPage << "</w:pPr>";
  xml << "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\""
      << width << "\" cy=\"" << height << "\"/><wp:docPr id=\"" << page << "\" name=\"Page " << page
      << "\"/><a:graphic xmlns:a=\"" << ooxml::kNsDrawing << "\"><a:graphicData uri=\"" << ooxml::kNsPicture
      << "\"><pic:pic xmlns:pic=\"" << ooxml::kNsPicture << "\"><pic:nvPicPr><pic:cNvPr id=\"" << page
      << "\" name=\"page" << page
      << ".jpg\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId" << picture
      << "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\""
      << width << "\" cy=\"" << height
      << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
         "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Builds a whole slide around one picture, fitted by width, then by height if too tall, and
// centred with half of the space left over. An aspect of 0.5 gives 9144000 by 4572000 at y
// 1143000; an aspect of 1.5 gives 4572000 by 6858000 at x 2286000.
std::string pptx_picture_slide(std::size_t n, double aspect) {
  double width = kSlideWidth;
  double height = aspect * kSlideWidth;
  if (height > kSlideHeight) {
    width = kSlideHeight / std::max(aspect, 0.01);
    height = kSlideHeight;
  }
  XmlText xml;
  xml << ooxml::slide_head() << "      <p:pic>\n"
      << "        <p:nvPicPr><p:cNvPr id=\"2\" name=\"Slide " << n
      << "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>\n"
      << "        <p:blipFill><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>\n"
      << "        <p:spPr><a:xfrm><a:off x=\"" << round_half_away((kSlideWidth - width) * 0.5) << "\" y=\""
      << round_half_away((kSlideHeight - height) * 0.5) << "\"/><a:ext cx=\"" << round_half_away(width)
      << "\" cy=\"" << round_half_away(height)
      << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>\n"
      << "      </p:pic>\n"
      << ooxml::slide_tail();
  return xml.take();
}

// A page's picture, decoded and measured.
struct Picture {
  // The writers move these bytes into the package, so they must not be read after that.
  Bytes data;
  // Height over width; the 1 stands only until load_picture has measured the picture.
  double aspect = 1;
};

// The page must have image data, as the optional is dereferenced unchecked; both writers test it
// first.
Picture load_picture(const payload::ExportPagePayload& page) {
  Picture picture{decode_data_url(*page.image_data_url), 1};
  picture.aspect = picture_aspect(page, picture.data);
  return picture;
}

}  // namespace

double picture_aspect(const payload::ExportPagePayload& page, std::span<const std::uint8_t> picture) {
  if (page.width_px.value_or(0) != 0 && page.height_px.value_or(0) != 0) {
    // The casts make this a floating-point division: 1500 high by 1000 wide gives 1.5.
    return static_cast<double>(*page.height_px) / static_cast<double>(*page.width_px);
  }
  const DecodedImage image = decode_image_bytes(picture);
  // A decoded width of 0 is taken as 1, which avoids dividing by zero.
  return static_cast<double>(image.height) / static_cast<double>(std::max<std::uint32_t>(image.width, 1));
}

std::uint32_t write_rich_docx(const std::vector<payload::ExportPagePayload>& pages,
                              const std::string& output_path) {
  XmlText body;
  std::string relationships;
  std::vector<std::pair<std::string, Bytes>> media;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::size_t n = i + 1;
    const payload::ExportPagePayload& page = pages[i];
    const bool new_page = i > 0;
    if (page.image_data_url) {
      Picture picture = load_picture(page);
      const std::string target = "media/page" + std::to_string(n) + ".jpg";
      relationships +=
          ooxml::relationship_line("rId" + std::to_string(media.size() + 1), ooxml::kRelImage, target);
      // The id is again media.size() + 1, as in the relationship above, so the picture may join
      // the list only after both have been written.
      docx_picture(body, n, media.size() + 1, picture.aspect, new_page);
      media.emplace_back("word/" + target, std::move(picture.data));
    } else {
      const auto lines = collect_trimmed_lines(page.text);
      // With no lines there is no paragraph to carry the break, so an empty page after the first
      // gets one of its own and keeps its place.
      if (lines.empty() && new_page) body << "<w:p><w:pPr>" << kNewPage << "</w:pPr></w:p>";
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        // Only the first line carries the break; on each line it would put every line on a new
        // page.
        body << "<w:p><w:pPr>" << (k == 0 && new_page ? kNewPage : "")
             << "<w:spacing w:after=\"120\" w:line=\"276\" "
                "w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr>"
                "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz "
                "w:val=\"24\"/></w:rPr>"
                "<w:t xml:space=\"preserve\">";
        body.escaped(line);
        body << "</w:t></w:r></w:p>";
      }
    }
  }

  // The root declares the w, r and wp prefixes that the body relies on; docx_picture declares a
  // and pic where it uses them. The section properties have to be the last child of the body.
  XmlText document;
  document << ooxml::kXmlDeclaration << "\n<w:document xmlns:w=\"" << ooxml::kNsWordprocessing
           << "\" xmlns:r=\"" << ooxml::kNsRelationships << "\" xmlns:wp=\"" << ooxml::kNsWordDrawing
           << "\">\n  <w:body>" << body.str() << "<w:sectPr/></w:body>\n</w:document>";

  ZipPackage package;
  package.add("[Content_Types].xml",
              ooxml::content_types(
                  std::string(ooxml::kJpegDefault) +
                  ooxml::override_line(
                      "/word/document.xml",
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")));
  package.add("_rels/.rels", ooxml::package_relationships("word/document.xml"));
  package.add("word/_rels/document.xml.rels", ooxml::relationships(relationships));
  package.add("word/document.xml", document.take());
  for (auto& [name, data] : media) package.add(std::move(name), std::move(data));
  package.write_to(output_path);
  return static_cast<std::uint32_t>(pages.size());
}

std::uint32_t write_rich_pptx(const std::vector<payload::ExportPagePayload>& pages_given,
                              const std::string& output_path) {
  const std::vector<payload::ExportPagePayload> placeholder{{"(Empty Document)", std::nullopt, {}, {}}};
  // The reference binds to one of two existing vectors without copying, and the placeholder lives
  // until the function returns.
  const std::vector<payload::ExportPagePayload>& pages = pages_given.empty() ? placeholder : pages_given;

  ZipPackage package;
  ooxml::PresentationShape shape;
  // Has to match the number of slide parts added below, because the presentation part lists this
  // many slides.
  shape.slides = pages.size();
  shape.jpeg_media = true;
  ooxml::add_presentation_parts(package, shape);
  for (std::size_t n = 1; n <= pages.size(); ++n) {
    const payload::ExportPagePayload& page = pages[n - 1];
    if (page.image_data_url) {
      Picture picture = load_picture(page);
      // One file, two names: the package stores "ppt/media/slide3.jpg", and the slide reaches it
      // as "../media/slide3.jpg" from its own folder. The id rId1 is the one pptx_picture_slide
      // embeds, and it is free on each slide because the layout uses rIdLayout.
      const std::string media = "slide" + std::to_string(n) + ".jpg";
      package.add("ppt/media/" + media, std::move(picture.data));
      package.add(ooxml::slide_relationships_name(n), ooxml::slide_relationships(ooxml::relationship_line(
                                                          "rId1", ooxml::kRelImage, "../media/" + media)));
      package.add(ooxml::slide_part_name(n), pptx_picture_slide(n, picture.aspect));
    } else {
      // Every line is kept; a long body shrinks into its box instead.
      const std::vector<std::string_view> lines = collect_trimmed_lines(page.text);
      const std::string_view title = lines.empty() ? std::string_view("Slide") : lines.front();
      // The first line is the title and the rest the body, so 24 lines leave 23 and the text is
      // shrunk. The empty case is split off because subspan(1) needs at least one element. The
      // span points into `lines`, which must outlive the call below.
      const std::span<const std::string_view> body =
          lines.empty() ? std::span<const std::string_view>() : std::span(lines).subspan(1);
      package.add(ooxml::slide_relationships_name(n), ooxml::slide_relationships());
      package.add(ooxml::slide_part_name(n), text_slide_part(title, body, body.size() > kBodyLinesThatFit));
    }
  }
  package.write_to(output_path);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace rz::engine
