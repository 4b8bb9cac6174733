/*
 * Turns a PDF font dictionary into advance widths and vertical extent, and measures plain text in
 * the standard faces. read_font_metrics branches on the font's Subtype: composite fonts have
 * widths filled in by CID, while simple fonts have them by one-byte code, from the Widths array or
 * else from the built-in table. That table also serves standard_text_width, through the same name
 * lookup. Figures that are missing or implausible leave the defaults of FontMetrics standing, so a
 * caller gets a usable ascent, descent and max_width even from a damaged font.
 */
#include "pdf_engine/core/font_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/core/to_unicode.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// NaN compares unequal even to itself, so a width must be tested with std::isnan; a comparison
// with kUnknown never matches.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// Advance widths (thousandths of an em) of WinAnsi codes 32..255 in the
// standard faces, from Adobe's published metrics; -1 where the encoding has
// no glyph. The oblique Helvetica faces have the widths of the upright ones,
// every Courier glyph is 600.
struct StandardFace {
  // The key that standard_face_of looks up, spelled exactly as in its return statements; a changed
  // spelling makes that face unreachable.
  const char* name;
  // Indexed by code - 32, so 224 entries reach code 255. For example "A" is code 65, entry 33,
  // which is 667 in Helvetica. Test for -1 before scaling, or a missing glyph would count as a
  // small negative advance.
  short widths[224];
};
// Helvetica must stay first: standard_text_width takes entry 0 for a face name it does not
// recognise.
const StandardFace kStandardFaces[] = {
    {"Helvetica",
     {278, 278, 355, 556, 556, 889,  667,  191,  333, 333, 389,  584, 278, 333,  278,  278, 556, 556, 556,
      556, 556, 556, 556, 556, 556,  556,  278,  278, 584, 584,  584, 556, 1015, 667,  667, 722, 722, 667,
      611, 778, 722, 278, 500, 667,  556,  833,  722, 778, 667,  778, 722, 667,  611,  722, 667, 944, 667,
      667, 611, 278, 278, 278, 469,  556,  333,  556, 556, 500,  556, 556, 278,  556,  556, 222, 222, 500,
      222, 833, 556, 556, 556, 556,  333,  500,  278, 556, 500,  722, 500, 500,  500,  334, 260, 334, 584,
      -1,  556, -1,  222, 556, 333,  1000, 556,  556, 333, 1000, 667, 333, 1000, -1,   611, -1,  -1,  222,
      222, 333, 333, 350, 556, 1000, 333,  1000, 500, 333, 944,  -1,  500, 667,  278,  333, 556, 556, 556,
      556, 260, 556, 333, 737, 370,  556,  584,  333, 737, 333,  400, 584, 333,  333,  333, 578, 537, 278,
      333, 333, 365, 556, 834, 834,  834,  611,  667, 667, 667,  667, 667, 667,  1000, 722, 667, 667, 667,
      667, 278, 278, 278, 278, 722,  722,  778,  778, 778, 778,  778, 584, 778,  722,  722, 722, 722, 667,
      667, 611, 556, 556, 556, 556,  556,  556,  889, 500, 556,  556, 556, 556,  278,  278, 278, 278, 556,
      556, 556, 556, 556, 556, 556,  584,  611,  556, 556, 556,  556, 500, 556,  500}},
    {"Helvetica-Bold",
     {278, 333, 474, 556, 556, 889,  722,  238,  333, 333, 389,  584, 278, 333,  278,  278, 556, 556, 556,
      556, 556, 556, 556, 556, 556,  556,  333,  333, 584, 584,  584, 611, 975,  722,  722, 722, 722, 667,
      611, 778, 722, 278, 556, 722,  611,  833,  722, 778, 667,  778, 722, 667,  611,  722, 667, 944, 667,
      667, 611, 333, 278, 333, 584,  556,  333,  556, 611, 556,  611, 556, 333,  611,  611, 278, 278, 556,
      278, 889, 611, 611, 611, 611,  389,  556,  333, 611, 556,  778, 556, 556,  500,  389, 280, 389, 584,
      -1,  556, -1,  278, 556, 500,  1000, 556,  556, 333, 1000, 667, 333, 1000, -1,   611, -1,  -1,  278,
      278, 500, 500, 350, 556, 1000, 333,  1000, 556, 333, 944,  -1,  500, 667,  278,  333, 556, 556, 556,
      556, 280, 556, 333, 737, 370,  556,  584,  333, 737, 333,  400, 584, 333,  333,  333, 611, 556, 278,
      333, 333, 365, 556, 834, 834,  834,  611,  722, 722, 722,  722, 722, 722,  1000, 722, 667, 667, 667,
      667, 278, 278, 278, 278, 722,  722,  778,  778, 778, 778,  778, 584, 778,  722,  722, 722, 722, 667,
      667, 611, 556, 556, 556, 556,  556,  556,  889, 556, 556,  556, 556, 556,  278,  278, 278, 278, 611,
      611, 611, 611, 611, 611, 611,  584,  611,  611, 611, 611,  611, 556, 611,  556}},
    {"Times-Roman",
     {250, 333, 408, 500, 500, 833,  778,  180, 333, 333, 500,  564, 250, 333, 250, 278, 500, 500, 500,
      500, 500, 500, 500, 500, 500,  500,  278, 278, 564, 564,  564, 444, 921, 722, 667, 667, 722, 611,
      556, 722, 722, 333, 389, 722,  611,  889, 722, 722, 556,  722, 667, 556, 611, 722, 722, 944, 722,
      722, 611, 333, 278, 333, 469,  500,  333, 444, 500, 444,  500, 444, 333, 500, 500, 278, 278, 500,
      278, 778, 500, 500, 500, 500,  333,  389, 278, 500, 500,  722, 500, 500, 444, 480, 200, 480, 541,
      -1,  500, -1,  333, 500, 444,  1000, 500, 500, 333, 1000, 556, 333, 889, -1,  611, -1,  -1,  333,
      333, 444, 444, 350, 500, 1000, 333,  980, 389, 333, 722,  -1,  444, 722, 250, 333, 500, 500, 500,
      500, 200, 500, 333, 760, 276,  500,  564, 333, 760, 333,  400, 564, 300, 300, 333, 510, 453, 250,
      333, 300, 310, 500, 750, 750,  750,  444, 722, 722, 722,  722, 722, 722, 889, 667, 611, 611, 611,
      611, 333, 333, 333, 333, 722,  722,  722, 722, 722, 722,  722, 564, 722, 722, 722, 722, 722, 722,
      556, 500, 444, 444, 444, 444,  444,  444, 667, 444, 444,  444, 444, 444, 278, 278, 278, 278, 500,
      500, 500, 500, 500, 500, 500,  564,  500, 500, 500, 500,  500, 500, 500, 500}},
    {"Times-Bold",
     {250, 333, 555, 500, 500, 1000, 833,  278,  333, 333, 500,  570, 250, 333,  250,  278, 500, 500,  500,
      500, 500, 500, 500, 500, 500,  500,  333,  333, 570, 570,  570, 500, 930,  722,  667, 722, 722,  667,
      611, 778, 778, 389, 500, 778,  667,  944,  722, 778, 611,  778, 722, 556,  667,  722, 722, 1000, 722,
      722, 667, 333, 278, 333, 581,  500,  333,  500, 556, 444,  556, 444, 333,  500,  556, 278, 333,  556,
      278, 833, 556, 500, 556, 556,  444,  389,  333, 556, 500,  722, 500, 500,  444,  394, 220, 394,  520,
      -1,  500, -1,  333, 500, 500,  1000, 500,  500, 333, 1000, 556, 333, 1000, -1,   667, -1,  -1,   333,
      333, 500, 500, 350, 500, 1000, 333,  1000, 389, 333, 722,  -1,  444, 722,  250,  333, 500, 500,  500,
      500, 220, 500, 333, 747, 300,  500,  570,  333, 747, 333,  400, 570, 300,  300,  333, 601, 540,  250,
      333, 300, 330, 500, 750, 750,  750,  500,  722, 722, 722,  722, 722, 722,  1000, 722, 667, 667,  667,
      667, 389, 389, 389, 389, 722,  722,  778,  778, 778, 778,  778, 570, 778,  722,  722, 722, 722,  722,
      611, 556, 500, 500, 500, 500,  500,  500,  722, 444, 444,  444, 444, 444,  278,  278, 278, 278,  500,
      556, 500, 500, 500, 500, 500,  570,  500,  556, 556, 556,  556, 500, 556,  500}},
    {"Times-Italic",
     {250, 333, 420, 500, 500, 833, 778, 214, 333, 333, 500,  675, 250, 333, 250, 278, 500, 500, 500,
      500, 500, 500, 500, 500, 500, 500, 333, 333, 675, 675,  675, 500, 920, 611, 611, 667, 722, 611,
      611, 722, 722, 333, 444, 667, 556, 833, 667, 722, 611,  722, 611, 500, 556, 722, 611, 833, 611,
      556, 556, 389, 278, 389, 422, 500, 333, 500, 500, 444,  500, 444, 278, 500, 500, 278, 278, 444,
      278, 722, 500, 500, 500, 500, 389, 389, 278, 500, 444,  667, 444, 444, 389, 400, 275, 400, 541,
      -1,  500, -1,  333, 500, 556, 889, 500, 500, 333, 1000, 500, 333, 944, -1,  556, -1,  -1,  333,
      333, 556, 556, 350, 500, 889, 333, 980, 389, 333, 667,  -1,  389, 556, 250, 389, 500, 500, 500,
      500, 275, 500, 333, 760, 276, 500, 675, 333, 760, 333,  400, 675, 300, 300, 333, 514, 523, 250,
      333, 300, 310, 500, 750, 750, 750, 500, 611, 611, 611,  611, 611, 611, 889, 667, 611, 611, 611,
      611, 333, 333, 333, 333, 722, 667, 722, 722, 722, 722,  722, 675, 722, 722, 722, 722, 722, 556,
      611, 500, 500, 500, 500, 500, 500, 500, 667, 444, 444,  444, 444, 444, 278, 278, 278, 278, 500,
      500, 500, 500, 500, 500, 500, 675, 500, 500, 500, 500,  500, 444, 500, 444}},
    {"Times-BoldItalic",
     {250, 389, 555, 500, 500, 833,  778,  278,  333, 333, 500,  570, 250, 333, 250, 278, 500, 500, 500,
      500, 500, 500, 500, 500, 500,  500,  333,  333, 570, 570,  570, 500, 832, 667, 667, 667, 722, 667,
      667, 722, 778, 389, 500, 667,  611,  889,  722, 722, 611,  722, 667, 556, 611, 722, 667, 889, 667,
      611, 611, 333, 278, 333, 570,  500,  333,  500, 500, 444,  500, 444, 333, 500, 556, 278, 278, 500,
      278, 778, 556, 500, 500, 500,  389,  389,  278, 556, 444,  667, 500, 444, 389, 348, 220, 348, 570,
      -1,  500, -1,  333, 500, 500,  1000, 500,  500, 333, 1000, 556, 333, 944, -1,  611, -1,  -1,  333,
      333, 500, 500, 350, 500, 1000, 333,  1000, 389, 333, 722,  -1,  389, 611, 250, 389, 500, 500, 500,
      500, 220, 500, 333, 747, 266,  500,  606,  333, 747, 333,  400, 570, 300, 300, 333, 532, 500, 250,
      333, 300, 300, 500, 750, 750,  750,  500,  667, 667, 667,  667, 667, 667, 944, 667, 667, 667, 667,
      667, 389, 389, 389, 389, 722,  722,  722,  722, 722, 722,  722, 570, 722, 722, 722, 722, 722, 611,
      611, 500, 500, 500, 500, 500,  500,  500,  722, 444, 444,  444, 444, 444, 278, 278, 278, 278, 500,
      556, 500, 500, 500, 500, 500,  570,  500,  556, 556, 556,  556, 444, 500, 444}},
};

// "ABCDEF+Arial,Bold" -> "Arial,Bold".
std::string_view without_subset_tag(std::string_view name) {
  // Only the plus sign at index 6 is checked, not the six characters before it. The length must
  // exceed 7 so that a name consisting of nothing but a tag is returned unchanged instead of
  // becoming empty.
  if (name.size() > 7 && name[6] == '+') return name.substr(7);
  return name;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != text.npos;
}

// The standard face whose widths a base font name has, when it names one of
// the standard families (or the metric-compatible Arial and Times New Roman).
const StandardFace* standard_face_of(std::string_view base, bool& courier) {
  // There are three outcomes: a table entry; nullptr with courier set, which means a flat 600 for
  // each glyph; or nullptr with courier false, which means an unknown family. Callers must look at
  // courier before they dereference the result.
  courier = false;
  // The family tests below look at the start of the name, so "ABCDEF+Times-Bold" would match none
  // of them with its tag still on.
  base = without_subset_tag(base);
  const bool bold = contains(base, "Bold");
  // Slant matters only to the Times faces, whose italics have widths of their own;
  // "Helvetica-BoldOblique" resolves to the Helvetica-Bold entry.
  const bool italic = contains(base, "Italic") || contains(base, "Oblique");
  auto face = [&](std::string_view name) -> const StandardFace* {
    for (const auto& f : kStandardFaces) {
      if (name == f.name) return &f;
    }
    return nullptr;
  };
  if (base.starts_with("Courier")) {
    courier = true;
    return nullptr;
  }
  if (base.starts_with("Helvetica") || base.starts_with("Arial")) {
    return face(bold ? "Helvetica-Bold" : "Helvetica");
  }
  if (base.starts_with("Times")) {
    if (bold) return face(italic ? "Times-BoldItalic" : "Times-Bold");
    return face(italic ? "Times-Italic" : "Times-Roman");
  }
  return nullptr;
}

// Infinite and NaN values get the fallback too, so a broken number in the file cannot be mistaken
// for a width or spread through the sums.
double number_or(const PdfObject& value, double fallback) {
  return value.is_number() && std::isfinite(value.number_value()) ? value.number_value() : fallback;
}

// Takes Ascent and Descent if both are plausible, else the vertical sides of FontBBox, else leaves
// m as it was. The pair is accepted or refused together, so the two figures never come from
// different sources.
void read_vertical_extent(const PdfObject& descriptor, FontMetrics& m, double scale) {
  const double ascent = number_or(descriptor.get("Ascent"), 0) * scale;
  const double descent = number_or(descriptor.get("Descent"), 0) * scale;
  // With a scale of 1/1000, Ascent 718 and Descent -207 give 0.718 and -0.207. A missing Ascent
  // reads as 0 and fails here, as does a Descent written as a positive number; both then fall
  // through to the box. Three or more units of font size is taken as nonsense.
  if (ascent > 0 && descent <= 0 && ascent < 3 && descent > -3) {
    m.ascent = ascent;
    m.descent = descent;
    return;
  }
  const PdfObject box = descriptor.get("FontBBox");
  if (box.size() == 4) {
    // A box is left, bottom, right, top, so entries 1 and 3 are the vertical ones.
    const double low = number_or(box.at(1), 0) * scale, high = number_or(box.at(3), 0) * scale;
    if (high > 0 && low <= 0 && high < 3 && low > -3) {
      m.ascent = high;
      m.descent = low;
    }
  }
}

// A Widths array wins outright: the standard table is consulted only without one, even if the base
// font has a standard name. The scale applies to the font's own figures, which for Type 3 need not
// be thousandths.
void read_simple_widths(const PdfObject& font, FontMetrics& m, double scale) {
  m.widths.fill(kUnknown);
  const PdfObject widths = font.get("Widths");
  if (widths.is_array()) {
    const double missing = number_or(font.get("FontDescriptor").get("MissingWidth"), 0) * scale;
    // Codes outside the array get MissingWidth, or 0 without one, so they count as known widths
    // and not as NaN.
    m.widths.fill(missing);
    const std::int64_t first = font.get("FirstChar").is_integer() ? font.get("FirstChar").integer_value() : 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::int64_t code = first + static_cast<std::int64_t>(i);
      // Codes are one byte. With FirstChar 250 and ten widths, 250 to 255 are filled and the last
      // four entries are dropped.
      if (code < 0 || code > 255) continue;
      m.widths[static_cast<std::size_t>(code)] = number_or(widths.at(i), missing / scale) * scale;
    }
    return;
  }
  bool courier = false;
  const StandardFace* face = standard_face_of(
      font.get("BaseFont").is_name() ? font.get("BaseFont").name_value() : std::string(), courier);
  // With an unfamiliar name and no Widths array, the widths all stay unknown and the caller falls
  // back on max_width.
  if (!face && !courier) return;
  const PdfObject encoding = font.get("Encoding");
  // Encoding is either a name or a dictionary that may hold a BaseEncoding; a dictionary without
  // one is treated as not WinAnsi.
  const PdfObject base_encoding = encoding.is_dictionary() ? encoding.get("BaseEncoding") : encoding;
  const bool win_ansi = base_encoding.is_name("WinAnsiEncoding");
  for (int code = 32; code < 256; ++code) {
    // Other encodings agree with WinAnsi on printable ASCII except the quotes.
    if (!win_ansi && (code > 126 || code == 39 || code == 96)) continue;
    const double width = courier ? 600 : face->widths[code - 32];
    // Table figures are thousandths by definition, hence the fixed divisor in place of scale.
    // Entries of -1 leave the code unknown.
    if (width >= 0) m.widths[static_cast<std::size_t>(code)] = width / 1000.0;
  }
  // Codes that a Differences array renames are not the glyphs above.
  const PdfObject differences = encoding.is_dictionary() ? encoding.get("Differences") : PdfObject();
  // A number in Differences sets the next code and each name after it takes one code. [65 /A /B
  // 100 /d] marks 65, 66 and 100 as unknown. This has to run after the table is copied, or the
  // loop above would put the widths back.
  std::int64_t code = 0;
  for (const auto& entry : differences.items()) {
    if (entry.is_integer()) {
      code = entry.integer_value();
    } else if (entry.is_name()) {
      if (code >= 0 && code < 256) m.widths[static_cast<std::size_t>(code)] = kUnknown;
      ++code;
    }
  }
}

// Reads the two forms that W mixes freely: "first [w w ...]" and "first last w". For example [10
// [500 600] 20 29 750] gives CID 10 0.5, CID 11 0.6 and CIDs 20 to 29 0.75. A CID listed twice
// keeps the later width.
void read_cid_widths(const PdfObject& cid_font, FontMetrics& m) {
  m.default_width = number_or(cid_font.get("DW"), 1000) / 1000.0;
  // Starts from the default because CIDs that W does not list are drawn with it.
  double widest = m.default_width;
  const PdfObject w = cid_font.get("W");
  const std::size_t n = w.size();
  std::size_t i = 0;
  // The budget is shared by the whole W array, not renewed for each entry, so many moderate ranges
  // are bounded as well as one huge one.
  std::size_t budget = 1 << 20;  // a hostile range must not allocate without end
  while (i + 1 < n) {
    // An entry out of step makes the rest unreadable, so reading stops and the widths found so far
    // are kept.
    if (!w.at(i).is_number()) break;
    const auto first = static_cast<std::int64_t>(w.at(i).number_value());
    if (w.at(i + 1).is_array()) {
      const PdfObject list = w.at(i + 1);
      for (std::size_t k = 0; k < list.size() && budget > 0; ++k, --budget) {
        const double width = number_or(list.at(k), 0) / 1000.0;
        m.cid_widths[static_cast<std::uint32_t>(first + static_cast<std::int64_t>(k))] = width;
        widest = std::max(widest, width);
      }
      i += 2;
    } else if (i + 2 < n) {
      const auto last = static_cast<std::int64_t>(number_or(w.at(i + 1), 0));
      const double width = number_or(w.at(i + 2), 0) / 1000.0;
      // Two-byte codes end at 65535, so a range reaching further is cut there.
      for (std::int64_t c = first; c <= last && c >= 0 && c < 0x10000 && budget > 0; ++c, --budget) {
        m.cid_widths[static_cast<std::uint32_t>(c)] = width;
      }
      widest = std::max(widest, width);
      i += 3;
    } else {
      break;
    }
  }
  // The bound can only rise above its default of 1.1, and no further than 3, so one absurd width
  // does not make each unknown glyph cover the page.
  m.max_width = std::max(m.max_width, std::min(widest, 3.0));
}


}  // namespace

// Composite fonts return early with their widths by CID, leaving the one-byte array unknown; the
// other subtypes are read as one-byte fonts.
FontMetrics read_font_metrics(const PdfObject& font) {
  FontMetrics m;
  m.widths.fill(kUnknown);
  if (!font.is_dictionary()) return m;
  m.space_codes = read_space_codes(font.get("ToUnicode"));
  const PdfObject subtype = font.get("Subtype");
  if (subtype.is_name("Type0")) {
    const PdfObject encoding = font.get("Encoding");
    const PdfObject descendant = font.get("DescendantFonts").at(0);
    // Under the identity maps the two-byte code is itself the CID, so cid_widths can be looked up
    // directly. With another CMap the codes cannot be split or mapped here, but W is still read
    // since it supplies max_width.
    if (encoding.is_name("Identity-H") || encoding.is_name("Identity-V")) {
      m.codes = FontMetrics::Codes::TwoByte;
    } else {
      m.codes = FontMetrics::Codes::Unknown;
    }
    // A predefined CMap shows vertical writing by its "-V" suffix, an embedded one by WMode 1 in
    // its stream dictionary.
    m.vertical = (encoding.is_name() && encoding.name_value().ends_with("-V")) ||
                 (encoding.is_stream() && number_or(encoding.stream_dict().get("WMode"), 0) == 1);
    read_cid_widths(descendant, m);
    read_vertical_extent(descendant.get("FontDescriptor"), m, 1.0 / 1000.0);
    return m;
  }
  double scale = 1.0 / 1000.0;
  if (subtype.is_name("Type3")) {
    // Type 3 glyph space reaches text space through the font's own matrix.
    const PdfObject matrix = font.get("FontMatrix");
    // With a FontMatrix of [0.01 0 0 0.01 0 0] a width of 60 becomes 0.6. The absolute value keeps
    // a mirrored font's widths positive, and the usual 0.001 stands in for an unreadable entry.
    scale = std::fabs(number_or(matrix.at(0), 0.001));
    const double vertical_scale = std::fabs(number_or(matrix.at(3), 0.001));
    const PdfObject box = font.get("FontBBox");
    if (box.size() == 4) {
      // Clamping keeps the baseline inside the extent: ascent is never below 0 and descent never
      // above it.
      m.ascent = std::max(number_or(box.at(3), 0) * vertical_scale, 0.0);
      m.descent = std::min(number_or(box.at(1), 0) * vertical_scale, 0.0);
    }
  } else {
    read_vertical_extent(font.get("FontDescriptor"), m, scale);
  }
  read_simple_widths(font, m, scale);
  for (double width : m.widths) {
    // Unknown widths are skipped explicitly; the known ones raise the bound under the same cap of
    // 3 as for CID fonts. A font whose glyphs are all 0.6 wide keeps 1.1.
    if (!std::isnan(width)) m.max_width = std::max(m.max_width, std::min(width, 3.0));
  }
  return m;
}

// Sums plain advances without kerning; multiply by the font size for the real length. "Hi" in
// Helvetica is 722 + 222 thousandths, so 0.944. Empty text gives 0.
double standard_text_width(std::string_view face_name, std::string_view utf8) {
  bool courier = false;
  const StandardFace* face = standard_face_of(face_name, courier);
  // Courier also comes back as nullptr, so it must be excluded here or it would be measured as
  // Helvetica.
  if (!face && !courier) face = &kStandardFaces[0];  // Helvetica
  double width = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // This call moves pos forward; the loop has no step of its own.
    const char32_t c = next_code_point(utf8, pos);
    // As encode_pdf_text writes it: breaks and tabs as spaces, and a question
    // mark for whatever WinAnsi cannot show.
    unsigned code = '?';
    if (c == '\t' || c == '\n' || c == '\r') {
      code = ' ';
    } else if (c >= 0x20 && c != 0x7F) {
      if (const auto byte = windows_1252_byte(c)) code = *byte;
    }
    const double glyph = courier ? 600 : face->widths[code - 32];
    // A code whose table entry is -1 also takes the question mark's width. For Courier face is
    // null, but glyph is then 600, so the second branch is not evaluated.
    width += (glyph >= 0 ? glyph : face->widths['?' - 32]) / 1000.0;
  }
  return width;
}

}  // namespace rz::engine
