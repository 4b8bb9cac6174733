#pragma once
// Finding processes from the outside, through /proc: for tests that check
// that nothing a conversion started outlives it.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rz::test {

// Running: it exists and is not a zombie waiting to be reaped.
bool process_running(pid_t pid);

// Running processes whose command line (arguments joined by spaces) holds
// `marker`.
std::vector<pid_t> processes_with_command(std::string_view marker);

// Running processes below `root` (children, their children...), not `root`.
std::vector<pid_t> descendants_of(pid_t root);

// The command line of `pid`, arguments joined by spaces; empty when gone.
std::string command_of(pid_t pid);

// Calls `done` every 20 ms until it is true or `limit` has passed; its last answer.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace rz::test
