/*
 * Turns a byte span into a file of its own and hands back the path. Each pass of the loop takes a
 * name from the process id and the clock, creates, writes and closes the file, then returns. Only
 * a name already taken leads to another pass; a failed open, write or close ends in CommandError.
 */
#include "commands/working_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "commands/command_error.h"
#include "commands/temp_files.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::commands {
namespace {

// Two copies made in the same nanosecond, or a name someone planted, only
// cost another try with a fresh clock reading.
constexpr int kAttempts = 16;

std::string working_copy_path() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return rz::engine::temp_directory() + "/" + std::string(kWorkingCopyPrefix) + std::to_string(::getpid()) +
         "_" + std::to_string(nanoseconds < 0 ? 0 : nanoseconds) + ".pdf";
}

}  // namespace

std::string write_working_copy(std::span<const std::uint8_t> pdf) {
  for (int attempt = 0;; ++attempt) {
    const std::string path = working_copy_path();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      const int error = errno;
      // On the sixteenth collision attempt is 15, so EEXIST is thrown like the other open errors.
      if (error == EEXIST && attempt + 1 < kAttempts) continue;
      throw CommandError(rz::engine::os_error_text(error));
    }
    try {
      rz::engine::write_all(fd, pdf);
    } catch (const rz::engine::EngineError& e) {
      ::close(fd);
      ::unlink(path.c_str());
      throw CommandError(e.message());
    }
    // close can report a write error that was held back, so the path is returned only once it
    // succeeds.
    if (::close(fd) != 0) {
      const int error = errno;
      ::unlink(path.c_str());
      throw CommandError(rz::engine::os_error_text(error));
    }
    return path;
  }
}

}  // namespace rz::commands
