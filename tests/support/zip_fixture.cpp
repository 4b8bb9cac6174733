#include "support/zip_fixture.h"

#include <zip.h>

#include <cstdint>
#include <stdexcept>

namespace rz::test {
namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kSheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string content_types(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::string xml = std::string(kXmlHead) +
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  for (const auto& [part, type] : overrides) {
    xml += "<Override PartName=\"" + part + "\" ContentType=\"application/vnd.openxmlformats-officedocument." + type +
           "\"/>";
  }
  return xml + "</Types>";
}

std::string relationships(const std::vector<std::pair<std::string, std::string>>& targets) {
  std::string xml = std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelsNs + "\">";
  int id = 1;
  for (const auto& [type, target] : targets) {
    xml += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + kRelType + type + "\" Target=\"" +
           target + "\"/>";
  }
  return xml + "</Relationships>";
}

void put_u16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void write_zip(const std::string& path, const ZipMembers& members) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, content] : members) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path);
  }
}

ZipMembers docx_members(const std::vector<std::string>& paragraphs) {
  std::string body;
  for (const std::string& paragraph : paragraphs) {
    body += "<w:p>";
    std::size_t start = 0;
    for (;;) {
      const std::size_t brk = paragraph.find('\f', start);
      const std::string run = paragraph.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
      if (!run.empty()) body += "<w:r><w:t xml:space=\"preserve\">" + escaped(run) + "</w:t></w:r>";
      if (brk == std::string::npos) break;
      body += "<w:r><w:br w:type=\"page\"/></w:r>";
      start = brk + 1;
    }
    body += "</w:p>";
  }
  return {
      {"[Content_Types].xml",
       content_types({{"/word/document.xml", "wordprocessingml.document.main+xml"}})},
      {"_rels/.rels", relationships({{"officeDocument", "word/document.xml"}})},
      {"word/document.xml", std::string(kXmlHead) +
                                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:body>" +
                                body + "<w:sectPr/></w:body></w:document>"},
  };
}

ZipMembers xlsx_members(const std::vector<std::string>& cells) {
  std::string rows, strings;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    strings += "<si><t>" + escaped(cells[i]) + "</t></si>";
  }
  const std::string n = std::to_string(cells.size());
  return {
      {"[Content_Types].xml",
       content_types({{"/xl/workbook.xml", "spreadsheetml.sheet.main+xml"},
                      {"/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"},
                      {"/xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml"}})},
      {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", std::string(kXmlHead) + "<workbook xmlns=\"" + kSheetNs + "\" xmlns:r=\"" +
                              "http://schemas.openxmlformats.org/officeDocument/2006/relationships" +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       relationships({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "sharedStrings.xml"}})},
      {"xl/worksheets/sheet1.xml",
       std::string(kXmlHead) + "<worksheet xmlns=\"" + kSheetNs + "\"><sheetData>" + rows + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", std::string(kXmlHead) + "<sst xmlns=\"" + kSheetNs + "\" count=\"" + n +
                                   "\" uniqueCount=\"" + n + "\">" + strings + "</sst>"},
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
  put_u16(file, 0x1E, 9);
  put_u16(file, 0x20, 6);
  put_u32(file, 0x2C, 1);
  put_u32(file, 0x30, 1);
  put_u32(file, 0x38, 4096);
  put_u32(file, 0x3C, kEnd);
  put_u32(file, 0x44, kEnd);
  put_u32(file, 0x4C, 0);
  for (int i = 1; i < 109; ++i) put_u32(file, 0x4C + 4 * i, kFree);
  const std::size_t fat = 512, dir = 1024;
  for (int i = 0; i < 128; ++i) put_u32(file, fat + 4 * i, kFree);
  put_u32(file, fat, kFatSector);
  put_u32(file, fat + 4, kEnd);

  std::vector<std::string> entries = {"Root Entry"};
  entries.insert(entries.end(), names.begin(), names.end());
  if (entries.size() > 4) throw std::runtime_error("at most three streams");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = dir + 128 * i;
    for (std::size_t c = 0; c < entries[i].size(); ++c) file[at + 2 * c] = entries[i][c];
    put_u16(file, at + 0x40, static_cast<std::uint16_t>((entries[i].size() + 1) * 2));
    file[at + 0x42] = static_cast<char>(i == 0 ? 5 : 2);
    put_u32(file, at + 0x44, kFree);
    put_u32(file, at + 0x48, i + 1 < entries.size() && i > 0 ? static_cast<std::uint32_t>(i + 1) : kFree);
    put_u32(file, at + 0x4C, i == 0 && entries.size() > 1 ? 1 : kFree);
    put_u32(file, at + 0x74, kEnd);
  }
  return file;
}

}  // namespace rz::test
