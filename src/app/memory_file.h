#pragma once
// Byte buffers between the window and its web process travel as memory files
// (memfd): written once by the sender, sealed, read once by the receiver.
// Header-only: both the window and the web process extension use it.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rz::app {

// A sealed memory file holding `size` bytes from `data`; -1 (errno set) on failure.
inline int memory_file_of(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("rovozirov-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n < 0 ? errno : EIO;
      close(fd);
      errno = saved;
      return -1;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

// The size of a memory file, or nothing when `fd` is no regular file.
inline std::optional<std::size_t> memory_file_size(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::size_t>(info.st_size);
}

// Reads `size` bytes from the start of `fd` into `out`; 0 when done, else the
// errno (EIO when the file ended early).
inline int read_memory_file(int fd, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace rz::app
