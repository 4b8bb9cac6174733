#pragma once
// Small ZIP packages for tests: Office documents written member by member.

#include <string>
#include <utility>
#include <vector>

namespace rz::test {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// Writes a deflated ZIP archive holding `members` (name, content) in order.
// Throws std::runtime_error when it cannot.
void write_zip(const std::string& path, const ZipMembers& members);

// A Word document whose body holds one paragraph per entry of `paragraphs`
// (a paragraph may hold "\f": a page break at that point).
ZipMembers docx_members(const std::vector<std::string>& paragraphs);

// A workbook with one sheet whose first column holds `cells` as shared strings.
ZipMembers xlsx_members(const std::vector<std::string>& cells);

// A compound (OLE) file whose directory holds `names` as streams, e.g. the
// "EncryptionInfo" and "EncryptedPackage" of a password-protected package.
std::string compound_file(const std::vector<std::string>& names);

}  // namespace rz::test
