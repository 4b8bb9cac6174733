/*
 * Collects named members in memory and turns them into a ZIP archive when write_to is called.
 * Large Deflate members are compressed first, in parallel, and reach libzip through a callback
 * source; the others are passed as plain buffers. libzip builds the archive in a memory source,
 * which is then read back in chunks into the replacement file. Member data, deflated data and the
 * memory source must therefore outlive zip_close.
 */
#include "pdf_engine/ooxml/zip_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/parallel.h"

namespace rz::engine {
namespace {

constexpr zip_uint16_t kDosTimeMidnight = 0;
// DOS dates pack year << 9 | month << 5 | day, so 0 << 9 | 1 << 5 | 1 = 33 = 0x21.
constexpr zip_uint16_t kDosDate19800101 = 0x21;  // year 0 (1980), month 1, day 1
constexpr zip_uint32_t kDeflateLevel = 6;

[[noreturn]] void fail_with(zip_error_t* error) {
  throw EngineError::zip(zip_error_strerror(error));
}
[[noreturn]] void fail_with(zip_t* archive) {
  fail_with(zip_get_error(archive));
}
[[noreturn]] void fail_with_source(zip_source_t* source) {
  fail_with(zip_source_error(source));
}

// Members at least this large are deflated before libzip sees them, several
// at a time; libzip then copies the deflated bytes as they are.
constexpr std::size_t kPrecompressFrom = 16 * 1024;

// A member deflated ahead of time: raw Deflate at level 6, and its CRC-32.
struct Deflated {
  std::vector<std::uint8_t> data;
  std::uint64_t size = 0;  // uncompressed
  std::uint32_t crc = 0;
  // Read position in data, moved by the source callback and reset on each open.
  std::size_t read_at = 0;
  zip_error_t error;
};

void deflate_member(std::span<const std::uint8_t> input, Deflated& out) {
  z_stream stream{};
  // Negative window bits select raw Deflate, without the zlib header and trailer, which is the
  // form a ZIP member holds.
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EngineError::zip("Failure to initialize the compressor");
  }
  // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can take the whole
  // input; any result but Z_STREAM_END is a failure.
  out.data.resize(deflateBound(&stream, static_cast<uLong>(input.size())));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data.data();
  stream.avail_out = static_cast<uInt>(out.data.size());
  const int rc = deflate(&stream, Z_FINISH);
  out.data.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) throw EngineError::zip("Compression error");
  out.size = input.size();
  // ZIP records the CRC of the uncompressed bytes, so it is taken over the input, not the output.
  out.crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), input.data(), input.size()));
}

// A libzip source handing over deflated bytes, with the sizes and CRC-32
// libzip would otherwise compute itself.
zip_int64_t deflated_source(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& member = *static_cast<Deflated*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN: member.read_at = 0; return 0;
    case ZIP_SOURCE_READ: {
      // Once everything is handed over n is 0, which libzip reads as the end of the data.
      const std::size_t n = std::min<std::size_t>(length, member.data.size() - member.read_at);
      std::memcpy(data, member.data.data() + member.read_at, n);
      member.read_at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    // Nothing is freed here: the vector in write_to owns the Deflated.
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = member.size;
      stat->comp_size = member.data.size();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = member.crc;
      // libzip trusts only the fields flagged here. With method, sizes and CRC known it can copy
      // the bytes instead of compressing them again.
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&member.error, data, length);
    // The readable set covers open, read, close, stat, error and free; seeking is not offered.
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
    default: zip_error_set(&member.error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// Deflates the large Deflate members of `members`, several at a time; small
// ones are left to libzip.
template <class Members>
std::vector<std::unique_ptr<Deflated>> deflate_large_members(const Members& members) {
  // Parallel to members: a null entry means that libzip compresses or stores that member itself.
  std::vector<std::unique_ptr<Deflated>> deflated(members.size());
  std::vector<std::size_t> large;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // A member of 16384 bytes is deflated here, one of 16383 is not; stored members are skipped at
    // any size.
    if (members[i].method == ZipMethod::Deflate && members[i].data().size() >= kPrecompressFrom) {
      deflated[i] = std::make_unique<Deflated>();
      zip_error_init(&deflated[i]->error);
      large.push_back(i);
    }
  }
  // Each task writes only its own Deflated, and the vector is not resized meanwhile, so the tasks
  // share no mutable state.
  for_each_in_parallel(large.size(),
                       [&](std::size_t k) { deflate_member(members[large[k]].data(), *deflated[large[k]]); });
  return deflated;
}

// Discards the archive without writing it, for the paths that leave before zip_close succeeds.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

std::span<const std::uint8_t> ZipPackage::Member::data() const {
  // A member has either text or bytes filled; when both are empty the span is empty too.
  if (!text.empty()) return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  return bytes;
}

ZipPackage::Member& ZipPackage::append(std::string name, ZipMethod method) {
  // Checked before anything is added, so a refused name leaves the package as it was.
  if (names_.count(name)) throw EngineError::zip("Duplicate filename: " + name);
  Member& member = members_.emplace_back();
  member.name = std::move(name);
  member.method = method;
  // The set holds views, so it must view the string inside the deque, whose elements stay put, and
  // not the parameter that was moved from.
  names_.insert(member.name);
  return member;
}

void ZipPackage::add(std::string name, std::string data, ZipMethod method) {
  append(std::move(name), method).text = std::move(data);
}

void ZipPackage::add(std::string name, Bytes data, ZipMethod method) {
  append(std::move(name), method).bytes = std::move(data);
}

bool ZipPackage::contains(std::string_view name) const {
  return names_.count(name) != 0;
}

void ZipPackage::write_to(const std::string& path) const {
  zip_error_t error;
  zip_error_init(&error);
  // No initial data: libzip grows this buffer as it writes the archive.
  std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail_with(&error);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) fail_with(&error);
  // The archive took the buffer over; keep it alive past zip_close to read it.
  zip_source_keep(buffer.get());

  const std::vector<std::unique_ptr<Deflated>> deflated = deflate_large_members(members_);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const Member& member = members_[i];
    const auto data = member.data();
    // The final 0 tells libzip not to free the data, which stays with the package and is read
    // during zip_close.
    zip_source_t* source = deflated[i]
                               ? zip_source_function(archive.get(), deflated_source, deflated[i].get())
                               : zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    if (!source) fail_with(archive.get());
    const zip_int64_t index = zip_file_add(archive.get(), member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes the source over only when it succeeds, so a failed one is still ours to
      // free.
      zip_source_free(source);
      fail_with(archive.get());
    }
    const auto at = static_cast<zip_uint64_t>(index);
    const bool stored = member.method == ZipMethod::Stored;
    // A deflated source keeps the default method: libzip takes the source's.
    const bool compression_set =
        deflated[i] || zip_set_file_compression(archive.get(), at, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                                stored ? 0 : kDeflateLevel) == 0;
    if (!compression_set ||
        zip_file_set_dostime(archive.get(), at, kDosTimeMidnight, kDosDate19800101, 0) != 0) {
      fail_with(archive.get());
    }
  }
  // The members are read, compressed where still needed and written to the buffer here, so most
  // data errors surface at this point.
  if (zip_close(archive.get()) != 0) fail_with(archive.get());
  archive.release();  // closed: zip_close freed it

  // libzip deletes an archive closed with no entries instead of writing an empty one, so an empty
  // package ends here, before the target is touched.
  if (zip_source_is_deleted(buffer.get())) throw EngineError::zip("The archive has no members");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    fail_with_source(buffer.get());
  if (zip_source_open(buffer.get()) != 0) fail_with_source(buffer.get());
  // Closes the source even when a read or write below throws; declared after buffer, it runs
  // before the source is freed.
  struct Closer {
    zip_source_t* source;
    ~Closer() { zip_source_close(source); }
  } closer{buffer.get()};

  replace_file_atomically(path, [&](int fd) {
    // Copies at most 1 MiB at a time, so the archive is not duplicated in memory as a whole.
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    zip_uint64_t left = stat.size;
    while (left > 0) {
      const zip_int64_t n = zip_source_read(buffer.get(), chunk.data(), chunk.size());
      if (n < 0) fail_with_source(buffer.get());
      if (n == 0) throw EngineError::zip("The archive ended early");
      write_all(fd, std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
      // left is unsigned: subtracting at most left keeps it from wrapping and the loop from
      // running on.
      left -= static_cast<zip_uint64_t>(n) < left ? static_cast<zip_uint64_t>(n) : left;
    }
  });
}

}  // namespace rz::engine
