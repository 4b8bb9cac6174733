#include "pdf_engine/ooxml/zip_package.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

constexpr zip_uint16_t kDosTimeMidnight = 0;
constexpr zip_uint16_t kDosDate19800101 = 0x21;  // year 0 (1980), month 1, day 1
constexpr zip_uint32_t kDeflateLevel = 6;

[[noreturn]] void fail_with(zip_error_t* error) { throw EngineError::zip(zip_error_strerror(error)); }
[[noreturn]] void fail_with(zip_t* archive) { fail_with(zip_get_error(archive)); }
[[noreturn]] void fail_with_source(zip_source_t* source) { fail_with(zip_source_error(source)); }

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

std::span<const std::uint8_t> ZipPackage::Member::data() const {
  if (!text.empty()) return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  return bytes;
}

ZipPackage::Member& ZipPackage::append(std::string name, ZipMethod method) {
  if (names_.count(name)) throw EngineError::zip("Duplicate filename: " + name);
  Member& member = members_.emplace_back();
  member.name = std::move(name);
  member.method = method;
  names_.insert(member.name);
  return member;
}

void ZipPackage::add(std::string name, std::string data, ZipMethod method) {
  append(std::move(name), method).text = std::move(data);
}

void ZipPackage::add(std::string name, Bytes data, ZipMethod method) {
  append(std::move(name), method).bytes = std::move(data);
}

bool ZipPackage::contains(std::string_view name) const { return names_.count(name) != 0; }

void ZipPackage::write_to(const std::string& path) const {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail_with(&error);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) fail_with(&error);
  // The archive took the buffer over; keep it alive past zip_close to read it.
  zip_source_keep(buffer.get());

  for (const Member& member : members_) {
    const auto data = member.data();
    zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    if (!source) fail_with(archive.get());
    const zip_int64_t index = zip_file_add(archive.get(), member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail_with(archive.get());
    }
    const auto at = static_cast<zip_uint64_t>(index);
    const bool stored = member.method == ZipMethod::Stored;
    if (zip_set_file_compression(archive.get(), at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : kDeflateLevel) != 0 ||
        zip_file_set_dostime(archive.get(), at, kDosTimeMidnight, kDosDate19800101, 0) != 0) {
      fail_with(archive.get());
    }
  }
  if (zip_close(archive.get()) != 0) fail_with(archive.get());
  archive.release();  // closed: zip_close freed it

  if (zip_source_is_deleted(buffer.get())) throw EngineError::zip("The archive has no members");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) fail_with_source(buffer.get());
  if (zip_source_open(buffer.get()) != 0) fail_with_source(buffer.get());
  struct Closer {
    zip_source_t* source;
    ~Closer() { zip_source_close(source); }
  } closer{buffer.get()};

  replace_file_atomically(path, [&](int fd) {
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    zip_uint64_t left = stat.size;
    while (left > 0) {
      const zip_int64_t n = zip_source_read(buffer.get(), chunk.data(), chunk.size());
      if (n < 0) fail_with_source(buffer.get());
      if (n == 0) throw EngineError::zip("The archive ended early");
      write_all(fd, std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
      left -= static_cast<zip_uint64_t>(n) < left ? static_cast<zip_uint64_t>(n) : left;
    }
  });
}

}  // namespace rz::engine
