/*
 * Creates a uniquely named directory, has it guarded against an early program end, and deletes the
 * whole tree on destruction. The guard number ties both ends together: it is released only after
 * the removal, so the folder stays covered until then.
 */
#include "pdf_engine/convert/working_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "platform/process/exit_keeper.h"

namespace rz::engine {

WorkingFolder::WorkingFolder(std::string_view prefix) {
  std::string pattern = temp_directory() + "/" + std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) throw EngineError::io_errno(errno);
  path_ = std::move(pattern);
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path_, ec);
  // An absolute path still names the folder after a change of working directory.
  guard_ = platform::guard_folder(ec ? path_ : absolute.string());
}

WorkingFolder::~WorkingFolder() {
  // Links inside are removed, never followed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  platform::release_folder(guard_);
}

void write_working_file(const std::string& path, std::span<const std::uint8_t> data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw EngineError::io_errno(errno);
  try {
    write_all(fd, data);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Some write errors surface only at close, so its result counts too.
  if (::close(fd) != 0) throw EngineError::io_errno(errno);
}

}  // namespace rz::engine
