#include "pdf_engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  int close() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

[[noreturn]] void throw_errno(int error_number) { throw EngineError::io_errno(error_number); }

// The system would silently cut a path at its first NUL byte and act on
// another file than the one named.
void check_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw EngineError::io(kPathWithNulMessage);
}

std::string unique_temp_sibling(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(now) + "-" +
         std::to_string(counter.fetch_add(1)) + ".quorva.tmp";
}

}  // namespace

const char* const kNotARegularFileMessage = "Not a regular file (a folder, device, pipe or socket cannot be used)";
const char* const kPathWithNulMessage = "Invalid path: it contains a NUL character";

std::string os_error_text(int error_number) {
  std::string text = std::strerror(error_number);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text + " (os error " + std::to_string(error_number) + ")";
}

Bytes read_whole_file(const std::string& path) {
  check_path(path);
  // Non-blocking, so that opening a pipe without a writer returns at once and
  // is refused below instead of waiting for one forever.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw_errno(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw_errno(errno);
  if (S_ISDIR(st.st_mode)) throw_errno(EISDIR);
  // A device or a pipe may never end (/dev/zero) or never answer.
  if (!S_ISREG(st.st_mode)) throw EngineError::io(kNotARegularFileMessage);
  Bytes data;
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

std::uint64_t file_size(const std::string& path) {
  check_path(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw_errno(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (n == 0) throw EngineError::io("failed to write whole buffer");
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

void replace_file_atomically(const std::string& target, const std::function<void(int fd)>& write) {
  check_path(target);
  struct stat old {};
  const bool had_target = ::stat(target.c_str(), &old) == 0;
  // Renaming over a device or a pipe would replace the node itself.
  if (had_target && S_ISDIR(old.st_mode)) throw_errno(EISDIR);
  if (had_target && !S_ISREG(old.st_mode)) throw EngineError::io(kNotARegularFileMessage);

  // A new file gets 0666 less the umask from the kernel itself: the process
  // umask is never read by changing it, which would race with other threads.
  // A replaced file keeps its permission bits.
  const std::string temp = unique_temp_sibling(target);
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, had_target ? 0600 : 0666));
  if (fd.get() < 0) throw_errno(errno);
  try {
    write(fd.get());
    if (::fsync(fd.get()) != 0) throw_errno(errno);
    if (had_target && ::fchmod(fd.get(), old.st_mode & 07777) != 0) throw_errno(errno);
    if (fd.close() != 0) throw_errno(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) throw_errno(errno);
  } catch (...) {
    fd.close();
    ::unlink(temp.c_str());
    throw;
  }
}

void replace_file_atomically(const std::string& target, std::span<const std::uint8_t> data) {
  replace_file_atomically(target, [&](int fd) { write_all(fd, data); });
}

std::string temp_directory() {
  const char* dir = std::getenv("TMPDIR");
  std::string result = (dir && *dir) ? dir : "/tmp";
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace rz::engine
