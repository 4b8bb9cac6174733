/*
 * Draws Unicode text with embedded fonts in two phases. While pages are written, runs() turns text
 * into hexadecimal CIDs and records each new character under its face in uses_, and font() hands
 * out a nearly empty font dictionary that pages can refer to at once. finish() then fills those
 * same dictionaries with the subset program, widths and maps built from the recorded glyphs. New
 * characters drawn after finish() would get CIDs absent from what was written.
 */
#include "pdf_engine/core/embedded_fonts.h"

#include <set>

#include "pdf_engine/core/page_content.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

constexpr char kHex[] = "0123456789ABCDEF";

void append_hex4(std::string& out, std::uint32_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The code point as UTF-16 code units in hexadecimal, as ToUnicode maps want it.
void append_utf16_hex(std::string& out, char32_t cp) {
  // Code points past the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
  // whose upper part 0x3D and lower ten bits 0x200 give D83DDE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    append_hex4(out, 0xD800 + (cp >> 10));
    append_hex4(out, 0xDC00 + (cp & 0x3FF));
  } else {
    append_hex4(out, cp);
  }
}

std::string to_unicode_map(const std::vector<UnicodeGlyph>& glyphs) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 entries to a block.
  for (std::size_t begin = 0; begin < glyphs.size(); begin += 100) {
    const std::size_t end = std::min(glyphs.size(), begin + 100);
    map += std::to_string(end - begin);
    map += " beginbfchar\n";
    for (std::size_t i = begin; i < end; ++i) {
      map += '<';
      // CIDs start at 1, so glyphs[i] has code i + 1; this must match cid_for.
      append_hex4(map, static_cast<std::uint32_t>(i + 1));
      map += "> <";
      append_utf16_hex(map, glyphs[i].code_point);
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

// Six capitals naming the subset, the same for the same characters.
std::string subset_tag(UnicodeFace face, const std::vector<UnicodeGlyph>& glyphs) {
  std::uint64_t hash = 1469598103934665603ULL ^ static_cast<std::uint64_t>(face);
  for (const UnicodeGlyph& glyph : glyphs) {
    hash = (hash ^ glyph.code_point) * 1099511628211ULL;
    hash = (hash ^ glyph.glyph) * 1099511628211ULL;
  }
  std::string tag;
  // Base-26 digits, lowest first: a hash of 27 gives BBAAAA.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

PdfObject integers(std::initializer_list<int> values) {
  PdfObject array = PdfObject::array();
  for (const int value : values) array.push_back(PdfObject::integer(value));
  return array;
}

}  // namespace

std::uint16_t EmbeddedFonts::cid_for(FaceUse& use, const UnicodeGlyph& glyph) {
  // Keyed by character, not glyph: two characters sharing one glyph get separate CIDs, so each can
  // be mapped back to itself.
  const auto found = use.cids.find(glyph.code_point);
  if (found != use.cids.end()) return found->second;
  // Two-byte codes: past 65535 distinct characters the rest show as the first.
  if (use.glyphs.size() >= 0xFFFE) return 1;
  use.glyphs.push_back(glyph);
  // Counted after the push, so the first character gets 1 and the highest CID is 0xFFFE, within 16
  // bits.
  const auto cid = static_cast<std::uint16_t>(use.glyphs.size());
  use.cids.emplace(glyph.code_point, cid);
  return cid;
}

// A new run starts where the face changes. Two different characters from the primary face and then
// one from the fallback, with nothing recorded before, give hex 00010002 and then 0001, since each
// face counts its own CIDs.
std::vector<EmbeddedFonts::Run> EmbeddedFonts::runs(UnicodeFace primary, std::string_view utf8) {
  std::vector<Run> out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto glyph = unicode_glyph(primary, next_code_point(utf8, pos));
    // A character without a glyph is left out and does not split the run.
    if (!glyph) continue;
    FaceUse& use = uses_[static_cast<std::size_t>(glyph->face)];
    if (out.empty() || out.back().face != glyph->face) out.push_back({glyph->face, {}});
    append_hex4(out.back().hex, cid_for(use, *glyph));
  }
  return out;
}

PdfObject EmbeddedFonts::font(UnicodeFace face) {
  FaceUse& use = uses_[static_cast<std::size_t>(face)];
  // Made once; later calls return a handle to the same object, which write_face completes.
  if (use.font.is_null()) {
    PdfObject dict = PdfObject::dictionary();
    dict.set("Type", PdfObject::name("Font"));
    dict.set("Subtype", PdfObject::name("Type0"));
    use.font = document_.add_object(dict);
  }
  return use.font;
}

void EmbeddedFonts::finish() {
  for (int i = 0; i < kUnicodeFaceCount; ++i) {
    FaceUse& use = uses_[static_cast<std::size_t>(i)];
    // A face whose font() was never called is skipped, even if runs() recorded characters for it.
    if (!use.font.is_null()) write_face(static_cast<UnicodeFace>(i), use);
  }
}

void EmbeddedFonts::write_face(UnicodeFace face, FaceUse& use) {
  const UnicodeFaceFacts facts = unicode_face_facts(face).value_or(UnicodeFaceFacts{});
  const std::string base_font = subset_tag(face, use.glyphs) + "+" + facts.postscript_name;

  std::set<std::uint32_t> glyph_set;
  // Two bytes per CID, high byte first, with CID 0 left at glyph 0: if the first glyph is 0x0123,
  // bytes 2 and 3 hold 01 and 23. These are the numbers unicode_glyph gave, so the subset program
  // must keep them.
  std::string cid_to_gid(2 * (use.glyphs.size() + 1), '\0');
  PdfObject widths = PdfObject::array();
  for (std::size_t i = 0; i < use.glyphs.size(); ++i) {
    const UnicodeGlyph& glyph = use.glyphs[i];
    glyph_set.insert(glyph.glyph);
    cid_to_gid[2 * (i + 1)] = static_cast<char>((glyph.glyph >> 8) & 0xFF);
    cid_to_gid[2 * (i + 1) + 1] = static_cast<char>(glyph.glyph & 0xFF);
    widths.push_back(PdfObject::integer(glyph.width));
  }

  PdfObject descriptor = PdfObject::dictionary();
  descriptor.set("Type", PdfObject::name("FontDescriptor"));
  descriptor.set("FontName", PdfObject::name(base_font));
  descriptor.set("Flags", PdfObject::integer(4));
  descriptor.set("FontBBox", integers({facts.bbox[0], facts.bbox[1], facts.bbox[2], facts.bbox[3]}));
  descriptor.set("ItalicAngle", PdfObject::integer(facts.italic_angle));
  descriptor.set("Ascent", PdfObject::integer(facts.ascent));
  descriptor.set("Descent", PdfObject::integer(facts.descent));
  descriptor.set("CapHeight", PdfObject::integer(facts.cap_height));
  descriptor.set("StemV", PdfObject::integer(80));
  std::string program = unicode_face_subset(face, {glyph_set.begin(), glyph_set.end()});
  // With an empty program the font is still written, only without embedded outlines.
  if (!program.empty()) {
    PdfObject program_dict = PdfObject::dictionary();
    program_dict.set("Length1", PdfObject::integer(static_cast<std::int64_t>(program.size())));
    descriptor.set("FontFile2", document_.new_stream(std::move(program), program_dict));
  }

  PdfObject system_info = PdfObject::dictionary();
  system_info.set("Registry", PdfObject::string("Adobe"));
  system_info.set("Ordering", PdfObject::string("Identity"));
  system_info.set("Supplement", PdfObject::integer(0));

  PdfObject cid_font = PdfObject::dictionary();
  cid_font.set("Type", PdfObject::name("Font"));
  cid_font.set("Subtype", PdfObject::name("CIDFontType2"));
  cid_font.set("BaseFont", PdfObject::name(base_font));
  cid_font.set("CIDSystemInfo", system_info);
  cid_font.set("FontDescriptor", document_.add_object(descriptor));
  cid_font.set("DW", PdfObject::integer(1000));
  // The list gives widths for consecutive CIDs from 1; DW covers CIDs outside it.
  if (!use.glyphs.empty()) cid_font.set("W", PdfObject::array({PdfObject::integer(1), widths}));
  cid_font.set("CIDToGIDMap", document_.new_stream(std::move(cid_to_gid)));

  use.font.set("BaseFont", PdfObject::name(base_font));
  // Identity-H reads each two-byte code as the CID itself, which is what runs() writes.
  use.font.set("Encoding", PdfObject::name("Identity-H"));
  use.font.set("DescendantFonts", PdfObject::array({document_.add_object(cid_font)}));
  use.font.set("ToUnicode", document_.new_stream(to_unicode_map(use.glyphs)));
}

std::string embedded_font_name(UnicodeFace face) {
  return "QuorvaU_" + unicode_face_facts(face).value_or(UnicodeFaceFacts{}).postscript_name;
}

std::string embedded_font_resource(EmbeddedFonts& fonts, PdfObject& page, UnicodeFace face) {
  const PdfObject font = fonts.font(face);
  const std::string base = embedded_font_name(face);
  PdfObject category = own_resource_category(page, "Font");
  for (int number = 1;; ++number) {
    const std::string name = number == 1 ? base : base + "_" + std::to_string(number);
    if (!category.has(name)) {
      category.set(name, font);
      return name;
    }
    // When the name already stands for this same font, from earlier text on the page, it is
    // reused; a different font there moves the search to the next number.
    if (category.get(name).same_object(font)) return name;
  }
}

}  // namespace rz::engine
