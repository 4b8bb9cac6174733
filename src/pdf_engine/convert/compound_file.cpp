/*
 * Looks for one directory entry by reading only the sectors it needs, so a large document is not
 * loaded whole. The search checks the header, collects where the allocation table's sectors lie,
 * then follows the directory's chain through that table and compares entries on the way. A failed
 * read or an impossible number ends in false, the same answer as a missing name, so callers cannot
 * tell the two apart.
 */
#include "pdf_engine/convert/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rz::engine {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Larger values are markers, such as the end of a chain or a free sector, and have no place in the
// file.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
// The list starts at byte 76 (0x4C), and 109 entries of 4 bytes end exactly at byte 512, the end
// of the header.
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kEntrySize = 128;

std::uint32_t u32_at(const unsigned char* p) {
  // Joining single bytes works for any host byte order and alignment. Each is widened before its
  // shift so the top one cannot run into a sign bit.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t u16_at(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

class SectorFile {
 public:
  SectorFile(int fd, std::uint64_t size, std::size_t sector_size)
      : fd_(fd), size_(size), sector_size_(sector_size) {}

  std::uint64_t sector_count() const { return size_ / sector_size_; }

  // Sector n lies right after the header, which fills sector -1.
  bool read(std::uint32_t sector, std::vector<unsigned char>& out) const {
    if (sector > kLastRegularSector) return false;
    // Widened before the addition so large sector numbers do not wrap. With 512-byte sectors,
    // sector 0 starts at 512 and sector 2 at 1536.
    const std::uint64_t offset = (std::uint64_t{sector} + 1) * sector_size_;
    if (offset + sector_size_ > size_) return false;
    out.resize(sector_size_);
    std::size_t done = 0;
    // A read may return fewer bytes than asked for. Zero means the file has become shorter since
    // its size was taken.
    while (done < sector_size_) {
      const ssize_t n = ::pread(fd_, out.data() + done, sector_size_ - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::size_t sector_size_;
};

bool entry_named(const unsigned char* entry, std::string_view name) {
  const std::uint16_t bytes = u16_at(entry + 64);  // UTF-16LE, with its terminating zero
  // "EncryptionInfo" has 14 characters, so its entry must state (14 + 1) * 2 = 30 bytes.
  if (bytes != (name.size() + 1) * 2) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (entry[2 * i] != static_cast<unsigned char>(name[i]) || entry[2 * i + 1] != 0) return false;
  }
  return true;
}

bool search(int fd, std::string_view name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 512) return false;
  unsigned char header[512];
  if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
  if (!has_compound_file_signature(header)) return false;
  const std::uint16_t shift = u16_at(header + 0x1E);
  // Sectors are 512 or 4096 bytes. Refusing other shifts also bounds the read buffer.
  if (shift != 9 && shift != 12) return false;
  const SectorFile file(fd, static_cast<std::uint64_t>(st.st_size), std::size_t{1} << shift);
  // A file smaller than one 4096-byte sector gives zero here and is refused before anything
  // divides by it.
  const std::size_t per_sector = file.sector_count() ? (std::size_t{1} << shift) / 4 : 0;
  if (per_sector == 0) return false;

  // The sectors that hold the allocation table: the header's list, then the
  // chain of extension sectors.
  const std::uint64_t fat_sectors = u32_at(header + 0x2C);
  // Keeps a damaged header from making the list below longer than the file has sectors.
  if (fat_sectors > file.sector_count()) return false;
  std::vector<std::uint32_t> fat_locations;
  for (std::size_t i = 0; i < kHeaderFatEntries && fat_locations.size() < fat_sectors; ++i) {
    fat_locations.push_back(u32_at(header + 0x4C + 4 * i));
  }
  std::vector<unsigned char> sector;
  std::uint32_t extension = u32_at(header + 0x44);
  for (std::uint64_t hops = 0; fat_locations.size() < fat_sectors; ++hops) {
    if (hops > file.sector_count() || !file.read(extension, sector)) return false;
    // The last slot is left out because it names the next extension sector: a 512-byte sector
    // holds 127 locations and one link.
    for (std::size_t i = 0; i + 1 < per_sector && fat_locations.size() < fat_sectors; ++i) {
      fat_locations.push_back(u32_at(sector.data() + 4 * i));
    }
    extension = u32_at(sector.data() + 4 * (per_sector - 1));
  }

  std::vector<unsigned char> fat_sector;
  // No table index can reach this value, so the first lookup must load a sector. Later lookups in
  // the same table sector reuse it.
  std::uint32_t loaded_fat = kLastRegularSector + 1;
  const auto next = [&](std::uint32_t s, std::uint32_t& out) {
    // With 128 entries per sector, sector 300 is found in table sector 2 at entry 300 - 256 = 44.
    const std::size_t which = s / per_sector;
    if (which >= fat_locations.size()) return false;
    if (loaded_fat != which) {
      if (!file.read(fat_locations[which], fat_sector)) return false;
      loaded_fat = static_cast<std::uint32_t>(which);
    }
    out = u32_at(fat_sector.data() + 4 * (s % per_sector));
    return true;
  };

  std::vector<bool> visited(file.sector_count(), false);
  std::uint32_t current = u32_at(header + 0x30);
  while (current <= kLastRegularSector) {
    // The range test must come first, as it guards the index. A sector met twice means the chain
    // loops.
    if (current >= visited.size() || visited[current]) return false;
    visited[current] = true;
    if (!file.read(current, sector)) return false;
    for (std::size_t at = 0; at + kEntrySize <= sector.size(); at += kEntrySize) {
      const unsigned char* entry = sector.data() + at;
      // A zero type byte marks an unused entry, whose leftover name must not count.
      if (entry[0x42] != 0 && entry_named(entry, name)) return true;
    }
    // The lambda takes the sector by value, so one variable can serve as both input and result.
    if (!next(current, current)) return false;
  }
  return false;
}

}  // namespace

bool has_compound_file_signature(std::span<const unsigned char> head) {
  return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

bool compound_file_has_entry(const std::string& path, std::string_view name) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The search has many early returns, so the descriptor is opened and closed out here.
  const bool found = search(fd, name);
  ::close(fd);
  return found;
}

}  // namespace rz::engine
