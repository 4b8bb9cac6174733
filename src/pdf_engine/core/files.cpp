#include "pdf_engine/core/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/save_target.h"
#include "pdf_engine/core/temp_siblings.h"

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

// Saves in progress: their temporary siblings, removed when the program ends
// before they are renamed.
struct PendingTemporaries {
  std::mutex mutex;
  std::set<std::string> paths;
  bool closed = false;  // the program is ending: no new temporary file
};

PendingTemporaries& pending() {
  static auto* registry = new PendingTemporaries;  // never destroyed: used up to the very end
  return *registry;
}

bool in_progress(const std::string& temp) {
  auto& registry = pending();
  std::lock_guard lock(registry.mutex);
  return registry.paths.count(temp) != 0;
}

// A temporary sibling of `target`, created exclusively (a planted link is never
// followed) and registered as pending (temp_siblings.h tells its name).
std::pair<std::string, int> create_temp_sibling(const std::string& target, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_of(target);
  const std::string name = target.substr(folder.size());
  long name_max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  for (int attempt = 0;; ++attempt) {
    const std::string temp = folder + temp_sibling_name(name, ::getpid(), counter.fetch_add(1),
                                                        static_cast<std::size_t>(name_max));
    auto& registry = pending();
    std::lock_guard lock(registry.mutex);
    if (registry.closed) throw EngineError::io("The program is closing; nothing more is saved");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      registry.paths.insert(temp);
      return {temp, fd};
    }
    // A leftover of an earlier run with the same process id: take another name.
    if (errno != EEXIST || attempt == 100) throw_errno(errno);
  }
}

void forget_temp(const std::string& temp) {
  auto& registry = pending();
  std::lock_guard lock(registry.mutex);
  registry.paths.erase(temp);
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
  // Room after the file for an update a page edit may append to it (the
  // edit's answer is then these bytes, not a copy of them); never touched,
  // the room costs no memory until it is used.
  if (st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    reserve_document(data, size + size / 256 + 65536);
  }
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

void reserve_document(Bytes& bytes, std::size_t capacity) {
  bytes.reserve(capacity);
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes.capacity() < 4 * kHuge || !bytes.empty()) return;
  // Only whole pages inside the buffer: the advice covers what it names.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes.capacity()) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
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

void write_all_to_disk(int fd, std::span<const std::uint8_t> data) {
  constexpr std::size_t kStep = std::size_t{8} << 20;
  off_t at = ::lseek(fd, 0, SEEK_CUR);
  while (!data.empty()) {
    const auto step = data.first(std::min(kStep, data.size()));
    write_all(fd, step);
    // Advice: where the file system cannot, the flush does it all.
    if (at >= 0) ::sync_file_range(fd, at, static_cast<off_t>(step.size()), SYNC_FILE_RANGE_WRITE);
    at = at >= 0 ? at + static_cast<off_t>(step.size()) : at;
    data = data.subspan(step.size());
  }
}

// What earlier saves killed half-way left in the folders a save writes to,
// by folder: each folder is read once however many files go there.
struct Leftovers {
  std::map<std::string, StaleSiblings> by_folder;

  void remove_for(const std::string& target) {
    const std::string folder = folder_of(target);
    auto found = by_folder.find(folder);
    if (found == by_folder.end()) found = by_folder.emplace(folder, StaleSiblings(folder, in_progress)).first;
    found->second.remove_for(target.substr(folder.size()));
  }
};

namespace {

// Writes the temporary sibling a save to `requested` renames into place, and
// answers its path and the file it replaces; flushed to disk when `sync`.
// Leftovers of earlier saves to the same file go first: they hold disk space.
std::pair<std::string, std::string> write_temp_sibling(const std::string& requested,
                                                       const std::function<void(int fd)>& write, bool sync,
                                                       Leftovers& leftovers) {
  check_path(requested);
  std::string target = resolve_save_target(requested);
  struct stat old {};
  const bool had_target = ::stat(target.c_str(), &old) == 0;
  // Renaming over a device or a pipe would replace the node itself.
  if (had_target && S_ISDIR(old.st_mode)) throw_errno(EISDIR);
  if (had_target && !S_ISREG(old.st_mode)) throw EngineError::io(kNotARegularFileMessage);
  leftovers.remove_for(target);

  // A new file gets 0666 less the umask from the kernel itself: the process
  // umask is never read by changing it, which would race with other threads.
  // A replaced file keeps its permission bits.
  auto [temp, raw_fd] = create_temp_sibling(target, had_target ? 0600 : 0666);
  Fd fd(raw_fd);
  try {
    write(fd.get());
    if (sync && ::fsync(fd.get()) != 0) throw_errno(errno);
    if (had_target && ::fchmod(fd.get(), old.st_mode & 07777) != 0) throw_errno(errno);
    if (fd.close() != 0) throw_errno(errno);
  } catch (...) {
    fd.close();
    ::unlink(temp.c_str());
    forget_temp(temp);
    throw;
  }
  return {std::move(temp), std::move(target)};
}

// Lets go of the file a save replaced off the saver's road: the kernel frees
// a big file's blocks and cached pages when its last reference goes, tens of
// milliseconds the save need not wait for, the file being replaced already.
void release_replaced_later(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

void rename_into_place(const std::string& temp, const std::string& target) {
  // A reference to the file replaced, so that the rename only unlinks it.
  // O_PATH opens nothing: no device or pipe sees it, whatever stands there.
  const int replaced = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    if (replaced >= 0) ::close(replaced);
    ::unlink(temp.c_str());
    forget_temp(temp);
    throw_errno(error);
  }
  forget_temp(temp);
  if (replaced >= 0) release_replaced_later(replaced);
}

}  // namespace

void replace_file_atomically(const std::string& requested, const std::function<void(int fd)>& write) {
  Leftovers leftovers;
  const auto [temp, target] = write_temp_sibling(requested, write, true, leftovers);
  rename_into_place(temp, target);
}

FileBatch::FileBatch() : leftovers_(std::make_unique<Leftovers>()) {}

FileBatch::~FileBatch() {
  for (const auto& [temp, target] : pending_) {
    ::unlink(temp.c_str());
    forget_temp(temp);
  }
}

void FileBatch::add(const std::string& target, const std::function<void(int fd)>& write) {
  pending_.push_back(write_temp_sibling(target, write, false, *leftovers_));
}

void FileBatch::commit() {
  std::set<std::string> folders;
  for (const auto& [temp, target] : pending_) {
    const auto slash = temp.rfind('/');
    folders.insert(slash == std::string::npos ? "." : slash == 0 ? "/" : temp.substr(0, slash));
  }
  // One flush of each file system instead of one per file.
  for (const auto& folder : folders) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0) throw_errno(errno);
  }
  // Renamed in order; a failing rename takes its own temporary file away and
  // leaves the later ones to the destructor.
  std::size_t renamed = 0;
  try {
    for (; renamed < pending_.size(); ++renamed)
      rename_into_place(pending_[renamed].first, pending_[renamed].second);
  } catch (...) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(renamed) + 1);
    throw;
  }
  pending_.clear();
}

void remove_pending_temporary_files() {
  auto& registry = pending();
  std::lock_guard lock(registry.mutex);
  registry.closed = true;
  for (const auto& path : registry.paths) ::unlink(path.c_str());
  registry.paths.clear();
}

void replace_file_atomically(const std::string& target, std::span<const std::uint8_t> data) {
  replace_file_atomically(target, [&](int fd) { write_all_to_disk(fd, data); });
}

std::string temp_directory() {
  const char* dir = std::getenv("TMPDIR");
  std::string result = (dir && *dir) ? dir : "/tmp";
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace rz::engine
