/*
 * Follows a chain of symbolic links one at a time instead of leaving it to the kernel, so that the
 * owner of each link can be checked before it is read. The walk ends at the first path that is not
 * a link or that lstat cannot examine.
 */
#include "pdf_engine/core/save_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

[[noreturn]] void throw_errno(int error_number) {
  throw EngineError::io_errno(error_number);
}

// The link `link` (lstat-ed as `st`) lies in a folder where anyone may
// create files but only their owners remove them, and neither this user nor
// the folder's owner made it.
bool planted_by_another_user(const std::string& link, const struct stat& st) {
  const std::string folder = folder_of(link);
  struct stat dir {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return shared && st.st_uid != dir.st_uid && st.st_uid != ::geteuid();
}

}  // namespace

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* const kForeignLinkMessage =
    "Permission denied: the file name is a symbolic link that another user placed in a shared folder, "
    "so it is not followed (os error 13)";

std::string resolve_save_target(const std::string& target) {
  std::string path = target;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // Forty links are followed; a forty-first, as in a loop, fails with ELOOP.
    if (hops == 40) throw_errno(ELOOP);
    if (planted_by_another_user(path, st)) throw EngineError::io(kForeignLinkMessage);
    // One byte more than the reported size, so a full buffer shows that the link grew since lstat
    // and may be cut short. A reported size of 0 gets room for 255 bytes.
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) throw_errno(errno);
    if (static_cast<std::size_t>(n) >= link.size()) throw_errno(ENAMETOOLONG);
    link.resize(static_cast<std::size_t>(n));
    if (link.empty()) throw_errno(ENOENT);
    // A relative link counts from the folder it lies in: "/tmp/a" pointing to "b" gives "/tmp/b".
    path = link.front() == '/' ? link : folder_of(path) + link;
  }
}

}  // namespace rz::engine
