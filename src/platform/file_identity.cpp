/*
 * Resolves a path to its canonical form, then builds a version string from what stat() reports for
 * the resolved file.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace rz::platform {
namespace {

bool names_nothing(int error) { return error == ENOENT || error == ENOTDIR; }

std::string decimal(unsigned long long value) { return std::to_string(value); }

}  // namespace

std::optional<FileIdentity> file_identity(const std::string& path) {
  // An embedded NUL would cut c_str() short and make the call look at a different path.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    // errno is copied at once, before later calls can overwrite it.
    const int error = errno;
    if (names_nothing(error)) return std::nullopt;
    throw std::system_error(error, std::generic_category(), path);
  }
  struct stat info {};
  if (stat(resolved.get(), &info) != 0) {
    const int error = errno;
    // The file can vanish between realpath() and stat(), which also counts as no file.
    if (names_nothing(error)) return std::nullopt;
    throw std::system_error(error, std::generic_category(), resolved.get());
  }
  FileIdentity identity;
  identity.resolved_path = resolved.get();
  // The separators keep neighbouring numbers from running together, as 1 and 23 would with 12 and
  // 3.
  identity.version = decimal(info.st_dev) + ":" + decimal(info.st_ino) + ":" + decimal(info.st_size) + ":" +
                     decimal(static_cast<unsigned long long>(info.st_mtim.tv_sec)) + "." +
                     decimal(static_cast<unsigned long long>(info.st_mtim.tv_nsec));
  return identity;
}

}  // namespace rz::platform
