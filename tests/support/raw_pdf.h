#pragma once
// Writes PDF files byte by byte for tests: object bodies as given, a classic
// cross-reference table with computed offsets, and incremental updates
// appended after the first revision. For damaged and unusual structures that a
// PDF library would refuse to produce.

#include <map>
#include <string>
#include <vector>

#include "payload/bytes.h"

namespace rz::test {

class RawPdf {
 public:
  explicit RawPdf(std::string version = "1.7") : version_(std::move(version)) {}

  // Sets object `number` (generation 0) to `body` ("<< /Type /Page ... >>", or
  // "<< /Length 5 >>\nstream\n...\nendstream"), in the next revision written.
  RawPdf& object(int number, std::string body);
  // A stream object whose Length is computed.
  RawPdf& stream(int number, std::string dictionary_entries, std::string data);

  // Ends a revision: writes its objects, a cross-reference section, a trailer
  // with `trailer_entries` (Size, and Prev for updates, are added), startxref
  // and %%EOF. Call once per revision; later revisions are incremental updates.
  RawPdf& end_revision(std::string trailer_entries);

  // Raw bytes appended as they are (junk, a broken section ...).
  RawPdf& append_raw(const std::string& bytes);

  std::string text() const { return out_; }
  rz::Bytes bytes() const { return rz::Bytes(out_.begin(), out_.end()); }

 private:
  std::string version_;
  std::string out_;
  std::map<int, std::string> pending_;
  std::map<int, std::size_t> offsets_;
  std::size_t last_xref_ = 0;
  int max_number_ = 0;
};

// A small well-formed document: `pages` pages of `width` x `height` points, each
// showing "Page N" in Helvetica, in one revision.
RawPdf simple_pdf(int pages = 1, int width = 595, int height = 842);

}  // namespace rz::test
