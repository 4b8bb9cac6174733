#pragma once
// Running an external program (LibreOffice, a browser) for one conversion.
//
// One runner for every program: an argument vector that no shell parses; the
// child in a session and process group of its own with stdin on /dev/null,
// stdout and stderr together in one pipe, none of our descriptors, files
// capped at 2 GiB, its working directory and TMPDIR set to the call's
// working folder.
// At the deadline the group gets SIGTERM and, 2 seconds later, SIGKILL. The
// call returns only when no process of the group is left: launchers such as
// soffice start the real program as a grandchild. Should this process end
// first, however it ends, the group is killed all the same (exit_keeper.h).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/sandbox.h"

namespace rz::platform {

struct ChildCall {
  // A name looked up on PATH, or a path holding a "/".
  std::string program;
  std::vector<std::string> arguments;  // without the program itself
  // Existing folder: the child's working directory and its TMPDIR.
  std::string working_folder;
  std::chrono::seconds deadline{60};
  // "NAME=value" entries that replace ours of the same name.
  std::vector<std::string> environment;
  // Set for a program that reads a file from outside. Where the sandbox is
  // available it runs inside it (sandbox.h); elsewhere it runs as it is and
  // its own switches must hold it (sandbox_available() says which). Either
  // way its home and settings folders are the working folder, and it gets
  // no address of our desktop session (display, session bus).
  std::optional<Confinement> confinement;
};

struct ChildOutcome {
  enum class End {
    NotFound,    // no such program on PATH (or not executable)
    NotStarted,  // found, but it could not be started (start_error)
    Exited,      // ended by itself: status is its exit code
    Signalled,   // killed by a signal it did not ask for: status is the signal
    TimedOut,    // still running at the deadline and stopped by us
  };
  End end = End::NotFound;
  int status = 0;
  int start_error = 0;
  // The last 64 KiB of what it printed on stdout and stderr.
  std::string output_tail;

  bool exited_zero() const { return end == End::Exited && status == 0; }
};

ChildOutcome run_child(const ChildCall& call);

// The first executable regular file named `name` in the PATH folders (absolute
// folders only: an empty or relative entry would search the current folder),
// as a canonical absolute path.
std::optional<std::string> find_program(std::string_view name);

// `usual`, unless ROVOZIROV_CHILD_TIMEOUT_S holds a positive whole number of
// seconds (tests shorten every deadline with it).
std::chrono::seconds child_deadline(std::chrono::seconds usual);

// The last line of `output` that holds more than white space, trimmed; empty
// when there is none.
std::string last_output_line(std::string_view output);

}  // namespace rz::platform
