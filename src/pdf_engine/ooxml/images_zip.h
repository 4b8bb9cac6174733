#pragma once
// Page images packed into one ZIP archive, each stored (not compressed: the
// images are compressed already) under the file name the page chose.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payload/records/export.h"

namespace rz::engine {

// Whether `name` may name a member: a relative path of non-empty segments,
// none "." or "..", without backslashes or control characters, in UTF-8, not
// starting with a drive ("C:"). Any
// other name could write outside the folder the archive is unpacked into.
bool is_safe_archive_member_name(std::string_view name);

// Writes the archive and returns the number of members. Every entry is checked
// and decoded before the target is touched:
//   no entries: EngineError::invalid "No images provided to zip";
//   an unsafe name: EngineError::invalid "Invalid file name in archive: '<name>'";
//   a data URL that is not Base64: EngineError::base64;
//   a name used twice: EngineError::zip "Duplicate filename: <name>".
std::uint32_t write_images_zip(const std::vector<payload::ZipImageEntry>& entries,
                               const std::string& output_path);

}  // namespace rz::engine
