#pragma once
// Just enough of the OLE compound file format (the container of .doc, .xls,
// .ppt and of password-protected Office Open XML files) to list its entries.

#include <span>
#include <string>
#include <string_view>

namespace rz::engine {

// The eight bytes every compound file starts with.
bool has_compound_file_signature(std::span<const unsigned char> head);

// Whether the compound file at `path` has a directory entry with this ASCII
// name (a password-protected .docx, .xlsx or .pptx holds "EncryptionInfo").
// A file that cannot be read or whose structure is damaged has none: the
// directory is walked with every sector visited at most once.
bool compound_file_has_entry(const std::string& path, std::string_view name);

}  // namespace rz::engine
