/*
 * Builds small Office packages and a compound file for tests. The docx and xlsx builders only
 * return name and content pairs, which a test can alter before write_zip stores them in the same
 * order. Part names recur in the content types, the relationships and the member list, so renaming
 * a part means changing all of them. The compound file is laid out by hand in three 512-byte
 * blocks and holds directory entries without stream data.
 */
#include "support/zip_fixture.h"

#include <cstdint>
#include <stdexcept>

#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/xml_text.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::test {
namespace {

namespace ooxml = rz::engine::ooxml;

std::string part(std::string_view body) { return std::string(ooxml::kXmlDeclaration) + "\n" + std::string(body); }

std::string office_override(std::string_view name, std::string_view type) {
  return ooxml::override_line(name, "application/vnd.openxmlformats-officedocument." + std::string(type));
}

// Both writers store the low byte first, so 0xFFFE is written as FE FF. They overwrite bytes in
// place, so the string must already be long enough.
void put_u16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void write_zip(const std::string& path, const ZipMembers& members) {
  rz::engine::ZipPackage package;
  for (const auto& [name, content] : members) package.add(name, content);
  package.write_to(path);
}

ZipMembers docx_members(const std::vector<std::string>& paragraphs) {
  std::string body;
  for (const std::string& paragraph : paragraphs) {
    body += "<w:p>";
    std::size_t start = 0;
    // Splits the paragraph at form feeds, with a page break between the pieces: "a\fb" gives a run
    // with "a", a break and a run with "b". Empty pieces add no run, so "\f" alone gives just the
    // break, and an empty paragraph stays an empty w:p.
    for (;;) {
      const std::size_t brk = paragraph.find('\f', start);
      const std::string run = paragraph.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
      // Without xml:space="preserve", a reader may drop spaces at the ends of a run.
      if (!run.empty()) body += "<w:r><w:t xml:space=\"preserve\">" + rz::engine::escape_xml_text(run) + "</w:t></w:r>";
      if (brk == std::string::npos) break;
      body += "<w:r><w:br w:type=\"page\"/></w:r>";
      start = brk + 1;
    }
    body += "</w:p>";
  }
  return {
      {"[Content_Types].xml",
       ooxml::content_types(office_override("/word/document.xml", "wordprocessingml.document.main+xml"))},
      {"_rels/.rels", ooxml::package_relationships("word/document.xml")},
      {"word/document.xml", part("<w:document xmlns:w=\"" + std::string(ooxml::kNsWordprocessing) + "\"><w:body>" +
                                 body + "<w:sectPr/></w:body></w:document>")},
  };
}

ZipMembers xlsx_members(const std::vector<std::string>& cells) {
  std::string rows, strings;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    // Rows count from 1 but shared strings from 0: the first cell is A1 with the value 0, pointing
    // at the first si element.
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    strings += "<si><t>" + rz::engine::escape_xml_text(cells[i]) + "</t></si>";
  }
  // Equal cells are not merged, since each adds its own string; that is why both counts below are
  // the same number.
  const std::string n = std::to_string(cells.size());
  const std::string ns = std::string(ooxml::kNsSpreadsheet);
  return {
      {"[Content_Types].xml",
       ooxml::content_types(office_override("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                            office_override("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                            office_override("/xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml"))},
      {"_rels/.rels", ooxml::package_relationships("xl/workbook.xml")},
      {"xl/workbook.xml", part("<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + std::string(ooxml::kNsRelationships) +
                               "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
      {"xl/_rels/workbook.xml.rels",
       ooxml::relationships(ooxml::relationship_line("rId1", ooxml::kRelWorksheet, "worksheets/sheet1.xml") +
                            ooxml::relationship_line("rId2", std::string(ooxml::kNsRelationships) + "/sharedStrings",
                                                     "sharedStrings.xml"))},
      {"xl/worksheets/sheet1.xml", part("<worksheet xmlns=\"" + ns + "\"><sheetData>" + rows + "</sheetData></worksheet>")},
      {"xl/sharedStrings.xml",
       part("<sst xmlns=\"" + ns + "\" count=\"" + n + "\" uniqueCount=\"" + n + "\">" + strings + "</sst>")},
  };
}

std::string compound_file(const std::vector<std::string>& names) {
  constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
  // Header, one allocation-table sector (0), one directory sector (1): room
  // for the root and three entries.
  std::string file(512 * 3, '\0');
  const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) file[i] = static_cast<char>(signature[i]);
  put_u16(file, 0x18, 0x3E);
  put_u16(file, 0x1A, 3);
  put_u16(file, 0x1C, 0xFFFE);
  // Sector sizes are given as powers of two: 1 << 9 = 512, which the offsets below rely on. Sector
  // n starts at 512 * (n + 1), as the header comes first.
  put_u16(file, 0x1E, 9);
  put_u16(file, 0x20, 6);
  put_u32(file, 0x2C, 1);
  put_u32(file, 0x30, 1);
  put_u32(file, 0x38, 4096);
  put_u32(file, 0x3C, kEnd);
  put_u32(file, 0x44, kEnd);
  // The first of 109 slots names sector 0 as the allocation table and the rest are unused. The
  // slots end at 0x4C + 4 * 109 = 512, exactly filling the header.
  put_u32(file, 0x4C, 0);
  for (int i = 1; i < 109; ++i) put_u32(file, 0x4C + 4 * i, kFree);
  const std::size_t fat = 512, dir = 1024;
  for (int i = 0; i < 128; ++i) put_u32(file, fat + 4 * i, kFree);
  // Sector 0 is marked as the table itself, and sector 1, the directory, as a chain of one sector.
  put_u32(file, fat, kFatSector);
  put_u32(file, fat + 4, kEnd);

  std::vector<std::string> entries = {"Root Entry"};
  entries.insert(entries.end(), names.begin(), names.end());
  // Entries take 128 bytes, so four of them, root included, fill the directory sector; a fifth
  // would be written past the end of the buffer.
  if (entries.size() > 4) throw std::runtime_error("at most three streams");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = dir + 128 * i;
    // Names are stored as UTF-16, with the high bytes left at zero, so they must be ASCII. The
    // field holds 64 bytes including the terminator, which allows 31 characters.
    for (std::size_t c = 0; c < entries[i].size(); ++c) file[at + 2 * c] = entries[i][c];
    // The length is in bytes and includes the terminator: "Root Entry" gives (10 + 1) * 2 = 22.
    put_u16(file, at + 0x40, static_cast<std::uint16_t>((entries[i].size() + 1) * 2));
    file[at + 0x42] = static_cast<char>(i == 0 ? 5 : 2);
    put_u32(file, at + 0x44, kFree);
    // The streams form a chain through their right siblings: with three names, 1 leads to 2 and 2
    // to 3. The root has no sibling and reaches the chain through its child link, set next.
    put_u32(file, at + 0x48, i + 1 < entries.size() && i > 0 ? static_cast<std::uint32_t>(i + 1) : kFree);
    put_u32(file, at + 0x4C, i == 0 && entries.size() > 1 ? 1 : kFree);
    // No sector is assigned and the size stays zero, so each stream exists by name but is empty.
    put_u32(file, at + 0x74, kEnd);
  }
  return file;
}

}  // namespace rz::test
