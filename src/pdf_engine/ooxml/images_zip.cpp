/*
 * Packs named data URLs into one archive in three stages. All entries are decoded in parallel,
 * each into the slot of its own index; then they are checked and added in entry order; the file is
 * written last.
 */
#include "pdf_engine/ooxml/images_zip.h"

#include <exception>

#include "pdf_engine/core/base64.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/parallel.h"
#include "pdf_engine/ooxml/xml_text.h"
#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine {
namespace {

// Covers U+0000 to U+001F, DEL, and the second control block up to U+009F.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool is_safe_archive_member_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  // "C:x.png" and "C:/x.png" name a drive where the archive is unpacked on Windows.
  if (name.size() >= 2 && is_drive_letter(name[0]) && name[1] == ':') return false;
  // The loop has no step of its own: the decoding call moves `pos` past each code point.
  for (std::size_t pos = 0; pos < name.size();) {
    bool valid = true;
    const char32_t c = next_checked_code_point(name, pos, valid);
    if (!valid || c == '\\' || is_control(c)) return false;
  }
  // Checks the segments between slashes. "pages/1.png" passes, while "a//b" and "a/" each yield an
  // empty segment and are refused.
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment =
        name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::uint32_t write_images_zip(const std::vector<payload::ZipImageEntry>& entries,
                               const std::string& output_path) {
  if (entries.empty()) throw EngineError::invalid("No images provided to zip");
  // The images are decoded side by side; failures are then reported in entry
  // order, as if each entry had been taken on its own.
  std::vector<Bytes> images(entries.size());
  std::vector<std::exception_ptr> failures(entries.size());
  // Each call touches only slot i of the two vectors, so no lock is needed. Exceptions are caught
  // here because otherwise the first one thrown, not the first in entry order, would be reported.
  for_each_in_parallel(entries.size(), [&](std::size_t i) {
    try {
      images[i] = decode_data_url(entries[i].data_url);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  ZipPackage package;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Within one entry a bad name is reported ahead of bad data, but bad data in entry 0 still
    // comes before a bad name in entry 1.
    if (!is_safe_archive_member_name(entries[i].file_name)) {
      throw EngineError::invalid("Invalid file name in archive: '" + entries[i].file_name + "'");
    }
    if (failures[i]) std::rethrow_exception(failures[i]);
    package.add(entries[i].file_name, std::move(images[i]), ZipMethod::Stored);
  }
  package.write_to(output_path);
  return static_cast<std::uint32_t>(package.member_count());
}

}  // namespace rz::engine
