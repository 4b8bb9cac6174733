/*
 * Assembles the PDF in one string, noting where each object starts as it is appended. Those
 * offsets then fill the cross-reference table, whose own offset follows startxref.
 */
#include "pdf_engine/core/blank_document.h"

#include <array>
#include <string>
#include <string_view>

namespace rz::engine {

// Written by hand: the library's writer numbers objects in its own order and
// always adds an identifier.
Bytes blank_document_bytes() {
  // Position plus one is the object number, so the references inside depend on this order.
  constexpr std::array<std::string_view, 3> kObjects = {
      "<< /Type /Pages /Kids [ 2 0 R ] /Count 1 >>",
      "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 595 842 ] /Resources << >> >>",
      "<< /Type /Catalog /Pages 1 0 R >>",
  };
  std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::array<std::size_t, kObjects.size()> offsets{};
  for (std::size_t i = 0; i < kObjects.size(); ++i) {
    offsets[i] = out.size();
    out += std::to_string(i + 1) + " 0 obj\n" + std::string(kObjects[i]) + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(kObjects.size() + 1) + "\n0000000000 65535 f \n";
  // Each entry must be exactly 20 bytes: the first object, at offset 15, gives "0000000015 00000 n
  // " and a line feed.
  for (const std::size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(kObjects.size() + 1) + " /Root 3 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return Bytes(out.begin(), out.end());
}

}  // namespace rz::engine
