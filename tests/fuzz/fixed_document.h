#pragma once
// The fixed documents the fuzz targets draw on: objects written as given, with
// a cross-reference table of computed offsets.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rz::fuzz {

inline std::vector<std::uint8_t> write_pdf(const std::map<int, std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const int size = objects.rbegin()->first + 1;
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  for (int n = 1; n < size; ++n) {
    const auto found = offsets.find(n);
    std::string offset = std::to_string(found == offsets.end() ? 0 : found->second);
    offset.insert(0, 10 - offset.size(), '0');
    out += offset + (found == offsets.end() ? " 65535 f \n" : " 00000 n \n");
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return {out.begin(), out.end()};
}

inline std::string stream(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Fonts of every kind the text walk tells apart: F1 a standard face without
// widths, F2 simple widths (half an em each), F3 two-byte codes with a
// ToUnicode map, F4 codes whose widths are unknown. Objects 20 to 24.
inline void add_fonts(std::map<int, std::string>& objects) {
  std::string widths;
  for (int i = 32; i < 127; ++i) widths += "500 ";
  objects[20] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[21] = "<< /Type /Font /Subtype /TrueType /BaseFont /Plain /FirstChar 32 /LastChar 126 /Widths [" +
                widths + "] /FontDescriptor << /Ascent 800 /Descent -200 >> >>";
  objects[22] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts "
      "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cid /DW 500 /W [1 [1000]] >>] /ToUnicode 23 0 R >>";
  objects[23] = stream("",
                       "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                       "<0000> <FFFF> endcodespacerange 1 beginbfrange <0001> <0005> <001E> endbfrange endcmap "
                       "CMapName currentdict /CMap defineresource pop end end");
  objects[24] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B /C /D] >> >>";
}

inline const char* const kFontResources = "/Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 24 0 R >>";

}  // namespace rz::fuzz
