#pragma once
// Cleaning up after this process however it ends.
//
// A conversion starts programs (LibreOffice, Chromium) that fork many
// processes of their own and keeps its files in a working folder. When the
// window closes, or the process is killed, in the middle of one, nothing of
// ours runs any more to stop them or remove the folder. So a small keeper
// process, forked on first use, holds one end of a socket pair whose other
// end only we hold: the link ends with this process, however it ends, and the
// keeper then kills the process groups still registered with it and removes
// the folders still registered with it. Normally every registration is
// withdrawn before that, and the keeper ends with nothing to do.
//
// Registration is best effort: where the keeper cannot be started (no more
// processes), the calls do nothing and the program works as before.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace rz::platform {

// `folder` (an absolute path) is removed with everything in it should this
// process end before release_folder(); the id to release it with, 0 when the
// folder could not be registered.
std::uint32_t guard_folder(const std::string& folder);
void release_folder(std::uint32_t id);

// The process group `group` is killed (SIGKILL) should this process end
// before release_group(); it is killed before any folder is removed.
void guard_group(pid_t group);
void release_group(pid_t group);

// The keeper's process id, 0 when none runs for this process (tests).
pid_t exit_keeper_pid();

}  // namespace rz::platform
