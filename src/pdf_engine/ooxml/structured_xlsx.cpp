/*
 * Turns tables into a workbook package whose parts are all built in memory before it is written.
 * Sheet names are settled first, for the whole list at once, because uniqueness depends on the
 * names before. One loop then numbers the sheets and uses that number in the content types, the
 * workbook's sheet list and the relationships, which must agree with the worksheet file names.
 * Worksheets are rendered in parallel, each from its own input, and added in order afterwards;
 * spreadsheet_number decides for each cell below the first row whether it is stored as a number or
 * as text.
 */
#include "pdf_engine/ooxml/structured_xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "pdf_engine/core/parallel.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/core/upper_case.h"
#include "pdf_engine/ooxml/identifiers.h"
#include "pdf_engine/ooxml/package_parts.h"
#include "pdf_engine/ooxml/xml_builder.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

using ooxml::XmlText;

// Excel's longest sheet name, counted here in code points rather than bytes.
constexpr std::size_t kSheetNameLimit = 31;

// Cells pick a format by its position in cellXfs: sheet_xml writes 1 (bold, filled, bordered) for
// the first row and 2 (bordered) for the others, so reordering the entries restyles every sheet.
// Fills 0 and 1 are the two that Excel reserves, which is why the header's own fill is number 2.
constexpr std::string_view kStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <fonts count="2">
    <font><sz val="11"/><color rgb="FF111827"/><name val="Calibri"/></font>
    <font><b/><sz val="11"/><color rgb="FF0F172A"/><name val="Calibri"/></font>
  </fonts>
  <fills count="3">
    <fill><patternFill patternType="none"/></fill>
    <fill><patternFill patternType="gray125"/></fill>
    <fill><patternFill patternType="solid"><fgColor rgb="FFE2E8F0"/><bgColor indexed="64"/></patternFill></fill>
  </fills>
  <borders count="2">
    <border><left/><right/><top/><bottom/><diagonal/></border>
    <border>
      <left style="thin"><color rgb="FFCBD5E1"/></left>
      <right style="thin"><color rgb="FFCBD5E1"/></right>
      <top style="thin"><color rgb="FFCBD5E1"/></top>
      <bottom style="thin"><color rgb="FFCBD5E1"/></bottom>
      <diagonal/>
    </border>
  </borders>
  <cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
  <cellXfs count="3">
    <xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
    <xf numFmtId="0" fontId="1" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1"><alignment vertical="center" wrapText="1"/></xf>
    <xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1"><alignment vertical="center" wrapText="1"/></xf>
  </cellXfs>
</styleSheet>)";

// Characters of UTF-8 text: the bytes that start one.
std::size_t character_count(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so the two bytes C3 A9 count as one
  // character.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `limit` characters of `text`.
std::string_view first_characters(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  // Stepping by whole code points keeps the cut from splitting a multi-byte character.
  for (std::size_t n = 0; n < limit && pos < text.size(); ++n) next_code_point(text, pos);
  return text.substr(0, pos);
}

bool is_blank(std::string_view text) {
  return trim_unicode_white_space(text).empty();
}

// Makes two passes over the rows: the first measures columns and text, the second writes. Rows may
// differ in length; a short row simply gets fewer cells.
std::string sheet_xml(const payload::XlsxSheetInput& sheet) {
  // Starts at 1 so that the cols element has an entry even for a sheet without rows, as the schema
  // requires one.
  std::size_t columns = 1;
  for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
  std::vector<std::size_t> widths = default_column_widths(columns);
  std::size_t size = 256;
  for (const auto& row : sheet.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Four characters of padding, capped at 52: 20 characters give 24, 3 give 7 and so stay at
      // the default 12, 100 give 52.
      widths[c] = std::max(widths[c], std::min<std::size_t>(character_count(row[c]) + 4, 52));
      // An estimate used only to reserve space; 64 stands for the markup around a cell.
      size += row[c].size() + 64;
    }
  }
  std::vector<std::string> letters;
  for (std::size_t c = 1; c <= columns; ++c) letters.push_back(column_letters(c));

  XmlText xml;
  xml.reserve(size);
  xml << ooxml::kXmlDeclaration << "\n<worksheet xmlns=\"" << ooxml::kNsSpreadsheet << "\">\n  <cols>\n";
  for (std::size_t c = 1; c <= columns; ++c) {
    xml << "    <col min=\"" << c << "\" max=\"" << c << "\" width=\"" << widths[c - 1]
        << "\" customWidth=\"1\"/>\n";
  }
  xml << "  </cols>\n  <sheetData>\n";
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const std::size_t row_number = r + 1;
    const std::string_view style = r == 0 ? "1" : "2";
    xml << "    <row r=\"" << row_number << "\">";
    for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const std::string& cell = sheet.rows[r][c];
      // The first row is never tested for numbers, so a heading such as "2024" stays text.
      const std::optional<std::string> number = r == 0 ? std::nullopt : spreadsheet_number(cell);
      xml << "<c r=\"" << letters[c] << row_number << "\"";
      if (number) {
        xml << " s=\"" << style << "\"><v>" << *number << "</v></c>";
      } else {
        // Inline strings keep the text in the sheet itself, with no shared string table to
        // maintain; xml:space keeps leading and trailing spaces.
        xml << " t=\"inlineStr\" s=\"" << style << "\"><is><t xml:space=\"preserve\">";
        xml.escaped(cell);
        xml << "</t></is></c>";
      }
    }
    xml << "</row>\n";
  }
  xml << "  </sheetData>\n</worksheet>";
  return xml.take();
}

}  // namespace

// Dropped characters do not count towards the limit: "a/bc" with a limit of 2 gives "ab".
std::string sanitize_sheet_name(std::string_view name, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < name.size() && kept < limit;) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(name, pos);
    if (c == '*' || c == '/' || c == ':' || c == '?' || c == '[' || c == '\\' || c == ']') continue;
    out.append(name.substr(start, pos - start));
    ++kept;
  }
  return out;
}

std::string sheet_name_as_read(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // A name "a\r\nb" comes out as "a b": the carriage return adds nothing and the line feed gives
  // the space.
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    bool valid = true;
    const char32_t c = next_checked_code_point(name, pos, valid);
    if (!valid) {
      out += "\xEF\xBF\xBD";
    } else if (c == '\r' && pos < name.size() && name[pos] == '\n') {
      // This test must stay ahead of the next one, which would turn the pair into two spaces.
      continue;  // a line end read as one
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // Tested before the control-character check below, which would otherwise drop these three.
      out += ' ';
    } else if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
      out.append(name.substr(start, pos - start));
    }
  }
  return out;
}

// Two sheets named "Data" and "data" become "Data" and "data (2)"; the first to come keeps its
// name.
std::vector<std::string> workbook_sheet_names(const std::vector<payload::XlsxSheetInput>& sheets) {
  std::vector<std::string> names;
  std::set<std::u32string> taken;  // upper-cased: Excel compares names ignoring case
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Compared and cut as the workbook's reader will read them, so two names
    // never become one after the fact.
    std::string name = sanitize_sheet_name(sheet_name_as_read(sheets[i].name), kSheetNameLimit);
    // Excel refuses a name that begins or ends with an apostrophe.
    std::string_view inner = name;
    while (!inner.empty() && inner.front() == '\'') inner.remove_prefix(1);
    while (!inner.empty() && inner.back() == '\'') inner.remove_suffix(1);
    // N is the sheet's position in the list, not a count of unnamed sheets. `inner` is a view into
    // `name`, so it is copied into a new string before `name` is replaced.
    name = is_blank(inner) ? "Page " + std::to_string(i + 1) : std::string(inner);
    std::string candidate = name;
    // Each try starts again from `name`, so suffixes do not pile up as " (2) (3)".
    for (std::size_t k = 2; taken.count(upper_case(candidate)); ++k) {
      const std::string suffix = " (" + std::to_string(k) + ")";
      // The suffix is plain ASCII, so its size is also its character count: a 31-character name
      // keeps 27 characters before " (2)".
      candidate = std::string(first_characters(name, kSheetNameLimit - suffix.size())) + suffix;
    }
    taken.insert(upper_case(candidate));
    names.push_back(std::move(candidate));
  }
  return names;
}

std::optional<std::string> spreadsheet_number(std::string_view cell) {
  std::string_view text = trim_unicode_white_space(cell);
  // Excel keeps 15 significant digits, so longer digit strings, such as long identifiers, stay
  // text instead of losing their tail.
  if (text.empty() || text.size() > 15) return std::nullopt;
  // Leading zeros mark codes (007, 0e5), not numbers; 0 and 0.5 are numbers.
  if (text.size() >= 2 && text[0] == '0' && text[1] != '.') return std::nullopt;
  std::string_view digits = text;
  // from_chars takes no leading plus, so it is removed here; the second sign check keeps "+-5"
  // from being read as -5.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  }
  // Decimal text, or the words inf, infinity and nan, which are not finite.
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up, so "12abc" is text; a value out of range, such as "1e400", is
  // text too.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  // Fixed notation writes no exponent, so "1e3" is stored as 1000. The largest doubles take 309
  // digits that way, hence the roomy buffer.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

// Counts in base 26 without a zero digit, which is why 1 is taken off at each step. For 28, 27 %
// 26 gives B, 27 / 26 leaves 1, and that gives A in front: "AB". Column 0 gives an empty string.
std::string column_letters(std::size_t column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

// 12 is also the narrowest a column gets, as sheet_xml only widens these.
std::vector<std::size_t> default_column_widths(std::size_t count) {
  return std::vector<std::size_t>(count, 12);
}

std::uint32_t write_structured_xlsx(const std::vector<payload::XlsxSheetInput>& sheets_given,
                                    const std::string& output_path) {
  // Lives in this scope because `sheets` may refer to it until the end of the function. Its only
  // row is a first row, so it gets the header style.
  const std::vector<payload::XlsxSheetInput> placeholder{{"Page 1", {{"(No tabular text found)"}}}};
  const std::vector<payload::XlsxSheetInput>& sheets = sheets_given.empty() ? placeholder : sheets_given;
  const std::vector<std::string> names = workbook_sheet_names(sheets);

  std::string overrides =
      ooxml::override_line("/xl/workbook.xml",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml") +
      ooxml::override_line("/xl/styles.xml",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
  XmlText workbook;
  workbook << ooxml::kXmlDeclaration << "\n<workbook xmlns=\"" << ooxml::kNsSpreadsheet << "\" xmlns:r=\""
           << ooxml::kNsRelationships << "\">\n  <sheets>\n";
  // A named id cannot collide with the numbered rId1, rId2 ... of the sheets.
  std::string relationships = ooxml::relationship_line("rIdStyles", ooxml::kRelStyles, "styles.xml");
  for (std::size_t n = 1; n <= sheets.size(); ++n) {
    const std::string number = std::to_string(n);
    overrides +=
        ooxml::override_line("/xl/worksheets/sheet" + number + ".xml",
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    workbook << "    <sheet name=\"";
    workbook.escaped(names[n - 1]);
    workbook << "\" sheetId=\"" << n << "\" r:id=\"rId" << n << "\"/>\n";
    relationships +=
        ooxml::relationship_line("rId" + number, ooxml::kRelWorksheet, "worksheets/sheet" + number + ".xml");
  }
  workbook << "  </sheets>\n</workbook>";

  ZipPackage package;
  package.add("[Content_Types].xml", ooxml::content_types(overrides));
  package.add("_rels/.rels", ooxml::package_relationships("xl/workbook.xml"));
  package.add("xl/workbook.xml", workbook.take());
  package.add("xl/_rels/workbook.xml.rels", ooxml::relationships(relationships));
  package.add("xl/styles.xml", std::string(kStyles));
  // Sized beforehand so that each task writes only its own element and needs no lock; the package
  // is filled afterwards, on one thread and in sheet order.
  std::vector<std::string> worksheets(sheets.size());
  for_each_in_parallel(sheets.size(), [&](std::size_t i) { worksheets[i] = sheet_xml(sheets[i]); });
  for (std::size_t n = 1; n <= sheets.size(); ++n) {
    package.add("xl/worksheets/sheet" + std::to_string(n) + ".xml", std::move(worksheets[n - 1]));
  }
  package.write_to(output_path);
  return static_cast<std::uint32_t>(sheets.size());
}

}  // namespace rz::engine
