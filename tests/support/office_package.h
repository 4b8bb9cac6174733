#pragma once
// Reading back the ZIP and Office packages the exports write: the raw header
// fields of every member, the members' bytes, and the second readers (unzip,
// xmllint, LibreOffice, pdftotext).

#include <cstdint>
#include <string>
#include <vector>

namespace rz::test {

struct ZipMember {
  std::string name;
  std::uint16_t method = 0;    // 0 stored, 8 deflated
  std::uint16_t flags = 0;     // general purpose bits of the central directory
  std::uint16_t dos_time = 0;  // as stored in the central directory
  std::uint16_t dos_date = 0;
  std::uint16_t central_extra = 0;  // extra field lengths
  std::uint16_t local_extra = 0;
  std::string data;  // uncompressed
};

// Every member in archive order; throws std::runtime_error when the file is
// not a readable ZIP archive.
std::vector<ZipMember> read_zip(const std::string& path);
// The member's data; throws when there is no such member.
const std::string& member_data(const std::vector<ZipMember>& members, const std::string& name);
std::vector<std::string> member_names(const std::vector<ZipMember>& members);

// `unzip -t` of the archive passes.
bool unzip_test(const std::string& path);
// xmllint --noout of every .xml and .rels member: "" when all pass, else the
// members and xmllint's messages.
std::string xmllint_errors(const std::vector<ZipMember>& members);
// Relationship targets that name no member (relative to their source part;
// external targets skipped): "" when every target exists.
std::string missing_relationship_targets(const std::vector<ZipMember>& members);

// Converts the file with `soffice --headless --convert-to pdf` (a private
// profile folder) and returns the PDF's path in `out_dir`, or "" when no PDF
// came out.
std::string office_to_pdf(const std::string& path, const std::string& out_dir);

}  // namespace rz::test
