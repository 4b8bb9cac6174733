/*
 * Turns pages of typed blocks (headings, paragraphs, tables and pictures) into a Word package with
 * its own style sheet. Page sizes are first converted to twips and text areas; a BodyWriter then
 * visits the blocks in order and collects body XML, picture bytes and picture relationships side
 * by side. Between pages it writes a page break, or a section break where the size changes, and
 * the closing section properties carry the last page's size. The package is assembled after the
 * last block, so the picture ids in the body, the relationships and the media names all come from
 * the same counter.
 */
#include "pdf_engine/ooxml/structured_docx.h"

#include <algorithm>
#include <cctype>

#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/units.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::bounded;
using ooxml::round_half_away_f;
using ooxml::XmlText;
using payload::DocxHeading;
using payload::DocxImage;
using payload::DocxParagraph;
using payload::DocxTable;

// Three quarters of an inch, at 1440 twips to the inch, on all four sides.
constexpr std::int64_t kMarginTwips = 1080;

// Children of every properties element follow the schema's order (pPr:
// pStyle, keepNext, spacing, ind, jc; rPr: rFonts, b, i, color, sz, szCs):
// Word refuses a document that breaks it.
constexpr std::string_view kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
  <w:docDefaults>
    <w:rPrDefault>
      <w:rPr>
        <w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>
        <w:color w:val="111827"/>
        <w:sz w:val="22"/>
        <w:szCs w:val="22"/>
      </w:rPr>
    </w:rPrDefault>
    <w:pPrDefault>
      <w:pPr>
        <w:spacing w:after="120" w:line="276" w:lineRule="auto"/>
      </w:pPr>
    </w:pPrDefault>
  </w:docDefaults>
  <w:style w:type="paragraph" w:default="1" w:styleId="Normal">
    <w:name w:val="Normal"/>
  </w:style>
  <w:style w:type="paragraph" w:styleId="Heading1">
    <w:name w:val="heading 1"/>
    <w:basedOn w:val="Normal"/>
    <w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/></w:pPr>
    <w:rPr><w:b/><w:color w:val="0F172A"/><w:sz w:val="36"/></w:rPr>
  </w:style>
  <w:style w:type="paragraph" w:styleId="Heading2">
    <w:name w:val="heading 2"/>
    <w:basedOn w:val="Normal"/>
    <w:pPr><w:keepNext/><w:spacing w:before="200" w:after="80"/></w:pPr>
    <w:rPr><w:b/><w:color w:val="1E293B"/><w:sz w:val="28"/></w:rPr>
  </w:style>
  <w:style w:type="paragraph" w:styleId="Heading3">
    <w:name w:val="heading 3"/>
    <w:basedOn w:val="Normal"/>
    <w:pPr><w:keepNext/><w:spacing w:before="160" w:after="60"/></w:pPr>
    <w:rPr><w:b/><w:color w:val="334155"/><w:sz w:val="24"/></w:rPr>
  </w:style>
</w:styles>)";

// Stops inside an open tblGrid: table() has to add the column widths and close it. The width of
// 5000 is in fiftieths of a percent, that is, the full text width.
constexpr std::string_view kTableOpening =
    "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"CBD5E1\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"CBD5E1\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"CBD5E1\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"CBD5E1\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"E2E8F0\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"E2E8F0\"/></w:tblBorders>"
    "<w:tblCellMar><w:top w:w=\"80\" w:type=\"dxa\"/><w:left w:w=\"120\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"80\" w:type=\"dxa\"/><w:right w:w=\"120\" "
    "w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";

// Sizes of one page. Tables and sections work in twips, picture scaling in points, so the text
// area is kept in the units each needs.
struct PageGeometry {
  std::int64_t width = 0;   // twips
  std::int64_t height = 0;  // twips
  std::int64_t text_width = 0;
  double text_width_pt = 0;
  double text_height_pt = 0;
};

// Derives the text area from the page size less both margins. A page of 612 by 792 points becomes
// 12240 by 15840 twips, with a text area of 10080 twips, or 504 points, by 684 points.
PageGeometry page_geometry(const payload::DocxPageInput& first) {
  PageGeometry g;
  const auto twips = [](float points) {
    // Bounded before the conversion to twips, 20 to the point, so an absurd size cannot reach the
    // rounding.
    return round_half_away_f(bounded(points, 200.0f, ooxml::kLargestPagePoints) * 20.0f);
  };
  g.width = twips(first.width_pt);
  g.height = twips(first.height_pt);
  // The floor keeps tables and pictures from collapsing on tiny pages: a width of 200 points
  // leaves 1840 twips between the margins, and 4000 is used.
  g.text_width = std::max<std::int64_t>(g.width - 2 * kMarginTwips, 4000);
  g.text_width_pt = std::max(static_cast<double>(g.text_width) / 20.0, 200.0);
  g.text_height_pt = std::max(static_cast<double>(g.height - 2 * kMarginTwips) / 20.0, 200.0);
  return g;
}

// Maps to Word's own names, in which justified text is "both". A missing value equals none of the
// literals, so it falls to "left", as does an unknown one.
std::string_view alignment(const std::optional<std::string>& align) {
  if (align == "center") return "center";
  if (align == "right") return "right";
  if (align == "justify") return "both";
  return "left";
}

// A section's page size, orientation and margins.
std::string section_properties(const PageGeometry& g, std::string_view indent = "", std::string_view close = "") {
  std::string out = "<w:sectPr>";
  // The indent goes before each child, so the closing section can be laid out over lines while a
  // section break inside a paragraph stays on one.
  out += indent;
  out += "<w:pgSz w:w=\"" + std::to_string(g.width) + "\" w:h=\"" + std::to_string(g.height) + "\"";
  // Word expects the width and height as they are on the page, plus this flag; a square page
  // counts as portrait.
  if (g.height < g.width) out += " w:orient=\"landscape\"";
  out += "/>";
  out += indent;
  const std::string margin = std::to_string(kMarginTwips);
  out += "<w:pgMar w:top=\"" + margin + "\" w:right=\"" + margin + "\" w:bottom=\"" + margin + "\" w:left=\"" + margin +
         "\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
  out += close;
  out += "</w:sectPr>";
  return out;
}

// Collects the output of all blocks of a document. Call set_page before a page's blocks, and take
// the body only after the last one. It keeps a pointer to the geometry it is given, so that object
// must outlive its use here.
class BodyWriter {
 public:
  explicit BodyWriter(const PageGeometry& geometry) : geometry_(&geometry) {}

  // The page whose blocks follow: its text area sizes pictures and tables.
  void set_page(const PageGeometry& geometry) { geometry_ = &geometry; }

  void heading(const DocxHeading& h) {
    // Any level other than 1 or 2, including out-of-range ones, becomes Heading3.
    const std::string_view style = h.level == 1 ? "Heading1" : h.level == 2 ? "Heading2" : "Heading3";
    const float fallback = h.level == 1 ? 18.0f : h.level == 2 ? 14.5f : 12.5f;
    // Word counts font sizes in half-points, so the fallback of 14.5 points is written as 29. The
    // bounds mean 10 to 36 points.
    const std::int64_t size = round_half_away_f(bounded(h.font_size.value_or(fallback) * 2.0f, 20.0f, 72.0f));
    // The spacing and run formatting written here override the style's; keeping the heading with
    // the next paragraph still comes from the style.
    xml_ << "<w:p><w:pPr><w:pStyle w:val=\"" << style
         << "\"/><w:spacing w:before=\"200\" w:after=\"100\"/><w:jc w:val=\"" << alignment(h.align)
         << "\"/></w:pPr><w:r><w:rPr>";
    fonts(h.font_family);
    xml_ << "<w:b/><w:color w:val=\"1E293B\"/><w:sz w:val=\"" << size << "\"/><w:szCs w:val=\"" << size
         << "\"/></w:rPr><w:t xml:space=\"preserve\">";
    xml_.escaped(h.text);
    xml_ << "</w:t></w:r></w:p>";
  }

  void paragraph(const DocxParagraph& p) {
    // Points become twips: the default of 6 gives 120, the same as the document default.
    const std::int64_t after =
        round_half_away_f(bounded(p.space_after_pt.value_or(6.0f), 0.0f, 36.0f) * 20.0f);
    const std::int64_t indent = round_half_away_f(bounded(p.indent_pt.value_or(0.0f), 0.0f, 200.0f) * 20.0f);
    xml_ << "<w:p><w:pPr><w:spacing w:after=\"" << after << "\" w:line=\"276\" w:lineRule=\"auto\"/>";
    if (p.is_bullet.value_or(false)) {
      // A bullet is indentation only, without list numbering, so any mark comes from the run text.
      // With an indent of 18 points the left edge is 720 twips and the first line starts 240
      // before it, at 480.
      xml_ << "<w:ind w:left=\"" << indent + 360 << "\" w:hanging=\"240\"/>";
    } else if (indent >= 1) {
      xml_ << "<w:ind w:left=\"" << indent << "\"/>";
    }
    xml_ << "<w:jc w:val=\"" << alignment(p.align) << "\"/></w:pPr>";
    for (const payload::DocxTextRun& run : p.runs) {
      // Skips only the run: a paragraph whose runs are all empty is still written and takes up its
      // line.
      if (run.text.empty()) continue;
      // Half-points again, from 7 to 48 points; the default of 11 gives 22, as in the document
      // defaults.
      const std::int64_t size = round_half_away_f(bounded(run.font_size.value_or(11.0f), 7.0f, 48.0f) * 2.0f);
      xml_ << "<w:r><w:rPr>";
      fonts(run.font_family);
      if (run.bold.value_or(false)) xml_ << "<w:b/>";
      if (run.italic.value_or(false)) xml_ << "<w:i/>";
      xml_ << "<w:color w:val=\"" << docx_run_colour(run.color) << "\"/><w:sz w:val=\"" << size
           << "\"/><w:szCs w:val=\"" << size << "\"/></w:rPr><w:t xml:space=\"preserve\">";
      xml_.escaped(run.text);
      xml_ << "</w:t></w:r>";
    }
    xml_ << "</w:p>";
  }

  void table(const DocxTable& t) {
    if (t.rows.empty()) return;
    // Starts at 1 so that rows without cells still form a valid table and column_widths never
    // divides by zero.
    std::size_t columns = 1;
    for (const auto& row : t.rows) columns = std::max(columns, row.size());
    const std::vector<std::int64_t> widths = column_widths(t, columns);
    xml_ << kTableOpening;
    for (const std::int64_t width : widths) xml_ << "<w:gridCol w:w=\"" << width << "\"/>";
    xml_ << "</w:tblGrid>";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      // The first row is a header unless the input says otherwise; tblHeader makes Word repeat it
      // on each page the table reaches.
      const bool header = r == 0 && t.has_header.value_or(true);
      xml_ << "<w:tr>";
      if (header) xml_ << "<w:trPr><w:tblHeader/></w:trPr>";
      for (std::size_t c = 0; c < columns; ++c) {
        xml_ << "<w:tc><w:tcPr><w:tcW w:w=\"" << widths[c] << "\" w:type=\"dxa\"/>";
        if (header) {
          xml_ << "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F1F5F9\"/>";
        } else if (r % 2 == 0) {
          xml_ << "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F8FAFC\"/>";
        }
        xml_ << "</w:tcPr><w:p><w:pPr><w:spacing w:before=\"20\" w:after=\"20\"/></w:pPr><w:r><w:rPr>"
                "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>"
             << (header ? "<w:b/>" : "")
             << "<w:color w:val=\"0F172A\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
                "<w:t xml:space=\"preserve\">";
        // Each row gets the same number of cells, so a short row is filled up with empty ones.
        if (c < t.rows[r].size()) xml_.escaped(t.rows[r][c]);
        xml_ << "</w:t></w:r></w:p></w:tc>";
      }
      xml_ << "</w:tr>";
    }
    // The paragraph after the table also keeps Word from joining it to a table that follows
    // directly.
    xml_ << "</w:tbl><w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:p>";
  }

  void image(const DocxImage& picture) {
    // Decoded before anything is recorded, so a failure here leaves the counter, media and
    // relationships in step.
    Bytes data = decode_data_url(picture.jpeg_data_url);
    // Counts from 1 over the whole document, not per page, which keeps ids and file names unique.
    const std::size_t n = ++pictures_;
    const std::string number = std::to_string(n);
    const std::string target = "media/image" + number + ".jpg";
    media_.emplace_back("word/" + target, std::move(data));
    relationships_ += ooxml::relationship_line("rIdImg" + number, ooxml::kRelImage, target);

    // The lower bound of 1 point keeps the divisions below away from zero.
    const float width = bounded(picture.width_pt, 1.0f, ooxml::kLargestPagePoints);
    const float height = bounded(picture.height_pt, 1.0f, ooxml::kLargestPagePoints);
    // The tighter of the two ratios wins, so the picture fits both ways and keeps its shape. On a
    // text area of 504 by 684 points, a picture of 1008 by 684 is scaled by 0.5.
    float scale =
        static_cast<float>(std::min(geometry_->text_width_pt / width, geometry_->text_height_pt / height));
    // Pictures are shrunk to fit but never enlarged.
    scale = std::min(scale, 1.0f);
    // There are 12700 EMU to the point, so the 504 points of that example become 6400800.
    const std::int64_t cx = round_half_away_f(width * scale * 12700.0f);
    const std::int64_t cy = round_half_away_f(scale * height * 12700.0f);
    // The wp, a and pic prefixes are declared here because the document root declares only w and
    // r.
    xml_
        << "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc "
           "w:val=\"center\"/></w:pPr><w:r><w:drawing>"
           "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" xmlns:wp=\""
        << ooxml::kNsWordDrawing << "\"><wp:extent cx=\"" << cx << "\" cy=\"" << cy << "\"/><wp:docPr id=\""
        << n << "\" name=\"PageImage" << n << "\"/><a:graphic xmlns:a=\"" << ooxml::kNsDrawing
        << "\"><a:graphicData uri=\"" << ooxml::kNsPicture << "\"><pic:pic xmlns:pic=\"" << ooxml::kNsPicture
        << "\"><pic:nvPicPr><pic:cNvPr id=\"" << n << "\" name=\"image" << n
        << ".jpg\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg" << n
        << "\" xmlns:r=\"" << ooxml::kNsRelationships
        << "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\""
        << cx << "\" cy=\"" << cy
        << "\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
  }

  void page_break() { xml_ << "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"; }

  // Ends the section of pages of `geometry`'s size; the next page starts a
  // section of its own size on a new page.
  void section_break(const PageGeometry& geometry) {
    // Section properties inside a paragraph describe the pages before them, so this needs the size
    // of the page just finished, not of the next one.
    xml_ << "<w:p><w:pPr>" << section_properties(geometry) << "</w:pPr></w:p>";
  }

  std::string take_body() { return xml_.take(); }
  const std::string& relationships() const { return relationships_; }
  // Member names and bytes of the pictures, in picture order.
  std::vector<std::pair<std::string, Bytes>>& media() { return media_; }

 private:
  void fonts(const std::optional<std::string>& family) {
    xml_ << "<w:rFonts w:ascii=\"";
    // The casts to void give both arms one type, as the conditional operator requires. The family
    // is caller text placed in an attribute, so it is escaped.
    family ? void(xml_.escaped(*family)) : void(xml_ << "Calibri");
    xml_ << "\" w:hAnsi=\"";
    family ? void(xml_.escaped(*family)) : void(xml_ << "Calibri");
    xml_ << "\"/>";
  }

  std::vector<std::int64_t> column_widths(const DocxTable& t, std::size_t columns) const {
    // Equal shares are the fallback when weights are missing or their number differs from the
    // column count: 10080 twips over 3 columns gives 3360 each.
    std::vector<std::int64_t> widths(columns, geometry_->text_width / static_cast<std::int64_t>(columns));
    if (!t.col_widths_pct || t.col_widths_pct->size() != columns) return widths;
    // Relative weights; a negative or infinite weight counts as nothing or as everything.
    std::vector<double> weights;
    double sum = 0;
    for (const float pct : *t.col_widths_pct) {
      // The cap keeps an infinite weight finite, so the shares do not become infinity over
      // infinity; the double sum has room for many such values.
      weights.push_back(bounded(pct, 0.0f, 3.0e38f));
      sum += weights.back();
    }
    for (std::size_t i = 0; i < columns; ++i) {
      // Weights need not add up to 100: 1 and 3 on 10080 twips give 2520 and 7560. If all are
      // zero, the floor on the sum makes each share 0 and each column takes the 600 minimum.
      const double share = weights[i] / std::max(sum, 0.01);
      widths[i] = std::max<std::int64_t>(
          ooxml::round_half_away(share * static_cast<double>(geometry_->text_width)), 600);
    }
    return widths;
  }

  // Not owned; a pointer rather than a reference so that set_page can redirect it.
  const PageGeometry* geometry_;
  std::vector<std::pair<std::string, Bytes>> media_;
  XmlText xml_;
  std::string relationships_;
  std::size_t pictures_ = 0;
};

// Wraps finished body XML, which is inserted as it stands because the block methods have already
// escaped its text. `g` is the size of the last section, whose properties must close the body.
std::string document(const std::string& body, const PageGeometry& g) {
  XmlText xml;
  xml.reserve(body.size() + 1024);
  xml << ooxml::kXmlDeclaration << "\n<w:document xmlns:w=\"" << ooxml::kNsWordprocessing << "\" xmlns:r=\""
      << ooxml::kNsRelationships << "\">\n  <w:body>\n    " << body << "\n    "
      << section_properties(g, "\n      ", "\n    ") << "\n  </w:body>\n</w:document>";
  return xml.take();
}

}  // namespace

std::string docx_run_colour(const std::optional<std::string>& colour) {
  if (!colour) return "111827";
  std::string_view digits = *colour;
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Exactly six hex digits pass, so "#1e293b" gives "1e293b" while "#fff" falls back to the
  // default text colour. Callers can therefore write the result into XML without escaping. The
  // cast matters because isxdigit is undefined for negative char values.
  const bool hex = digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
  return hex ? std::string(digits) : "111827";
}

std::uint32_t write_structured_docx(const payload::StructuredDocxInput& input,
                                    const std::string& output_path) {
  // Also guards front() and back() below, which need at least one page.
  if (input.pages.empty()) throw EngineError::invalid("No pages provided for Word export");
  // Each page has its own size: a run of pages of one size is one section.
  std::vector<PageGeometry> geometry;
  geometry.reserve(input.pages.size());
  // Completed before the writer is created: it holds pointers to these elements, which a growing
  // vector could move.
  for (const auto& page : input.pages) geometry.push_back(page_geometry(page));

  BodyWriter body(geometry.front());
  for (std::size_t i = 0; i < input.pages.size(); ++i) {
    body.set_page(geometry[i]);
    for (const payload::DocxBlock& block : input.pages[i].blocks) {
      std::visit(
          [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            // The checks are made at compile time because each method accepts only its own block
            // type, and the lambda is compiled once for each type in the variant.
            if constexpr (std::is_same_v<T, DocxHeading>) body.heading(b);
            if constexpr (std::is_same_v<T, DocxParagraph>) body.paragraph(b);
            if constexpr (std::is_same_v<T, DocxTable>) body.table(b);
            if constexpr (std::is_same_v<T, DocxImage>) body.image(b);
          },
          block);
    }
    // Nothing follows the last page; the section properties added by document() end it.
    if (i + 1 == input.pages.size()) break;
    // Compared in rounded twips, so sizes that differ by less than the rounding share a section.
    // For sizes A, A, B the writer puts a page break after the first page, a section break of size
    // A after the second, and B closes the document.
    const bool same_size = geometry[i + 1].width == geometry[i].width && geometry[i + 1].height == geometry[i].height;
    same_size ? body.page_break() : body.section_break(geometry[i]);
  }

  ZipPackage package;
  package.add(
      "[Content_Types].xml",
      ooxml::content_types(
          std::string(ooxml::kJpegDefault) +
          ooxml::override_line(
              "/word/document.xml",
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml") +
          ooxml::override_line("/word/styles.xml",
                               "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml")));
  package.add("_rels/.rels", ooxml::package_relationships("word/document.xml"));
  package.add("word/_rels/document.xml.rels",
              ooxml::relationships(ooxml::relationship_line("rIdStyles", ooxml::kRelStyles, "styles.xml") +
                                   body.relationships()));
  package.add("word/styles.xml", std::string(kStyles));
  package.add("word/document.xml", document(body.take_body(), geometry.back()));
  // Moves the names and bytes out of the writer, so its media list must not be used after this.
  for (auto& [name, data] : body.media()) package.add(std::move(name), std::move(data));
  package.write_to(output_path);
  return static_cast<std::uint32_t>(input.pages.size());
}

}  // namespace rz::engine
