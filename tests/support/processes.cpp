/*
 * Looks at processes through /proc, without needing to be their parent. The queries list the
 * numeric entries there and read the stat or cmdline file of each; since processes come and go
 * meanwhile, a file that cannot be read counts as a process that is gone. The results describe a
 * passing moment, which is why wait_until exists to repeat a question.
 */
#include "support/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>

namespace rz::test {
namespace {

struct Stat {
  // 'X' is the kernel's letter for dead, so a failed read counts as not running.
  char state = 'X';
  pid_t parent = 0;
};

// A process can end between the opening of its /proc file and the read, which
// then fails with ESRCH (a stream would throw): it has nothing to tell.
std::string read_proc(pid_t pid, const char* name) {
  std::string text;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) text.clear();
      break;
    }
  }
  ::close(fd);
  return text;
}

Stat stat_of(pid_t pid) {
  const std::string text = read_proc(pid, "stat");
  Stat st;
  // The command name in parentheses may itself hold spaces or ")", so the last ")" is the one to
  // count from. In "7 (sh) S 1 ..." it is at 5, the state at 7 and the parent's number from 9.
  const auto paren = text.rfind(')');
  if (paren == std::string::npos || text.size() < paren + 4) return st;
  st.state = text[paren + 2];
  st.parent = static_cast<pid_t>(std::atol(text.c_str() + paren + 4));
  return st;
}

std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') pids.push_back(std::atoi(entry->d_name));
  }
  ::closedir(proc);
  return pids;
}

}  // namespace

bool process_running(pid_t pid) {
  const char state = stat_of(pid).state;
  return state != 'Z' && state != 'X';
}

std::string command_of(pid_t pid) {
  std::string text = read_proc(pid, "cmdline");
  for (char& c : text) {
    // Arguments end with a zero byte, so "sleep" and "5" read "sleep 5 ", with a space at the end.
    if (c == '\0') c = ' ';
  }
  return text;
}

std::vector<pid_t> processes_with_command(std::string_view marker) {
  std::vector<pid_t> found;
  for (const pid_t pid : all_pids()) {
    if (command_of(pid).find(marker) != std::string::npos && process_running(pid)) found.push_back(pid);
  }
  return found;
}

std::vector<pid_t> descendants_of(pid_t root) {
  std::map<pid_t, pid_t> parent;
  for (const pid_t pid : all_pids()) {
    const Stat st = stat_of(pid);
    if (st.state != 'Z' && st.state != 'X') parent[pid] = st.parent;
  }
  std::vector<pid_t> found;
  for (const auto& [pid, up] : parent) {
    // Climbs from parent to parent: with 300 under 200 under root 100, 300 is found on the second
    // step. The count() check keeps operator[] from inserting into the map being iterated. A
    // process whose parent has ended was given a new one and may no longer lead to root.
    for (pid_t p = up; p > 1; p = parent.count(p) ? parent[p] : 0) {
      if (p == root) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Asks once more after the deadline, so a condition met during the last sleep still counts.
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace rz::test
