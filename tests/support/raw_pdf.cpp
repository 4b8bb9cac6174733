/*
 * Builds PDF text in memory. Object bodies wait in a map until a revision ends, which writes them
 * in ascending number order, notes the byte offset of each and adds a cross-reference section and
 * a trailer. The first revision gets a full table; later ones list their own objects and link back
 * to the previous section. Bodies set after the last end_revision stay out of the output.
 */
#include "support/raw_pdf.h"

namespace rz::test {

RawPdf& RawPdf::object(int number, std::string body) {
  pending_[number] = std::move(body);
  return *this;
}

RawPdf& RawPdf::stream(int number, std::string dictionary_entries, std::string data) {
  return object(number, "<< " + dictionary_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                            data + "\nendstream");
}

RawPdf& RawPdf::end_revision(std::string trailer_entries) {
  // The header is written only while there is no output, so raw bytes appended beforehand stand in
  // its place.
  if (out_.empty()) out_ = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
  for (const auto& [number, body] : pending_) {
    // Taken before the object's text is added, so it points at the object's number. Rewriting a
    // number in a later revision replaces its offset.
    offsets_[number] = out_.size();
    out_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    if (number > max_number_) max_number_ = number;
  }
  const std::size_t xref = out_.size();
  out_ += "xref\n";
  if (last_xref_ == 0) {
    out_ += "0 " + std::to_string(max_number_ + 1) + "\n";
    out_ += "0000000000 65535 f \n";
    for (int n = 1; n <= max_number_; ++n) {
      char line[32];
      const auto it = offsets_.find(n);
      if (it == offsets_.end()) {
        // A gap in the numbering becomes a free entry: with objects 1 and 3, entry 2 is free. Each
        // entry must be exactly 20 bytes, hence the space before the newline.
        snprintf(line, sizeof line, "%010d %05d f \n", 0, 0);
      } else {
        snprintf(line, sizeof line, "%010zu %05d n \n", it->second, 0);
      }
      out_ += line;
    }
  } else {
    out_ += "0 1\n0000000000 65535 f \n";
    for (const auto& [number, body] : pending_) {
      char line[32];
      snprintf(line, sizeof line, "%010zu %05d n \n", offsets_[number], 0);
      // One subsection per object, so the updated numbers need not be adjacent.
      out_ += std::to_string(number) + " 1\n" + line;
    }
  }
  out_ += "trailer\n<< /Size " + std::to_string(max_number_ + 1) + " " + trailer_entries;
  if (last_xref_ != 0) out_ += " /Prev " + std::to_string(last_xref_);
  out_ += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  last_xref_ = xref;
  pending_.clear();
  return *this;
}

RawPdf& RawPdf::append_raw(const std::string& bytes) {
  out_ += bytes;
  return *this;
}

RawPdf simple_pdf(int pages, int width, int height) {
  RawPdf pdf;
  std::string kids;
  const int font = 3;
  for (int i = 0; i < pages; ++i) {
    // Numbers 1 to 3 are kept for catalog, page tree and font; the first page takes 4 and 5, the
    // second 6 and 7.
    const int page = 4 + 2 * i, content = 5 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    pdf.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                         std::to_string(height) + "] /Resources << /Font << /F1 " + std::to_string(font) +
                         " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
    pdf.stream(content, "", "BT /F1 24 Tf 72 " + std::to_string(height - 100) + " Td (Page " +
                                std::to_string(i + 1) + ") Tj ET");
  }
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

}  // namespace rz::test
