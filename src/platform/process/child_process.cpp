#include "platform/process/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/process/exit_keeper.h"

extern char** environ;

namespace rz::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kTailBytes = std::size_t{64} << 10;
constexpr rlim_t kMaxFileBytes = rlim_t{2} << 30;
constexpr auto kTermGrace = std::chrono::seconds(2);
// After SIGKILL only a process stuck in the kernel can hold us up; we stop
// waiting for it after this long rather than hang the caller.
constexpr auto kKillGrace = std::chrono::seconds(10);
constexpr auto kGroupPoll = std::chrono::milliseconds(25);

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> canonical(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool named(const char* entry, std::string_view name) {
  return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// Environment of the child: ours, with TMPDIR pointing into the working
// folder and the call's own entries. A confined program also keeps its home
// and settings there, and learns no address of the desktop session.
std::vector<std::string> child_environment(const ChildCall& call) {
  std::vector<std::string> own = call.environment;
  own.push_back("TMPDIR=" + call.working_folder);
  std::vector<std::string_view> dropped;
  if (call.confinement) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      own.push_back(std::string(name) + "=" + call.working_folder);
    }
    dropped = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
               "XDG_RUNTIME_DIR"};
  }
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& entry : own) {
      replaced = replaced || named(*e, std::string_view(entry).substr(0, entry.find('=')));
    }
    for (std::string_view name : dropped) replaced = replaced || named(*e, name);
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), own.begin(), own.end());
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Runs in the forked child: async-signal-safe calls only, no allocation.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* envp, const char* folder,
                             int output_fd, int report_fd, pid_t parent) {
  // A session of its own, and so a group of its own that everything it
  // starts stays in (a sandbox's processes too), with no terminal to reach.
  ::setsid();
  // Ends with the thread that waits for it, should that thread's process
  // die; the keeper stops the rest of its group.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kMaxFileBytes) limit.rlim_max = kMaxFileBytes;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }

  int err = 0;
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(output_fd, 1) < 0 || ::dup2(output_fd, 2) < 0 ||
      ::chdir(folder) != 0) {
    err = errno;
  }
  if (err == 0) {
    // Every descriptor above stderr goes at exec (the report pipe as well,
    // which is how the parent learns the exec worked).
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) != 0)
#endif
    {
      struct rlimit files {};
      int top = 65536;
      if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
          files.rlim_cur < static_cast<rlim_t>(top)) {
        top = static_cast<int>(files.rlim_cur);
      }
      for (int fd = 3; fd < top; ++fd) {
        if (fd != report_fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
    }
    ::execve(path, argv, envp);
    err = errno;
  }
  while (::write(report_fd, &err, sizeof err) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// A process of the group that is still running (not a zombie waiting for a
// parent that does not reap it).
bool group_has_live_process(pid_t group) {
  if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
  DIR* proc = ::opendir("/proc");
  if (!proc) return true;
  bool alive = false;
  while (const dirent* entry = ::readdir(proc)) {
    const char* name = entry->d_name;
    if (*name < '1' || *name > '9') continue;
    char path[sizeof "/proc//stat" + sizeof entry->d_name];
    std::snprintf(path, sizeof path, "/proc/%s/stat", name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) continue;
    buffer[n] = '\0';
    // "pid (comm) state ppid pgrp ...": the name may hold anything, so the
    // fields start after its last ")".
    const char* close_paren = std::strrchr(buffer, ')');
    if (!close_paren) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(close_paren + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      alive = true;
      break;
    }
  }
  ::closedir(proc);
  return alive;
}

void keep_tail(std::string& tail, const char* data, std::size_t size) {
  tail.append(data, size);
  if (tail.size() > 2 * kTailBytes) tail.erase(0, tail.size() - kTailBytes);
}

int poll_timeout_ms(Clock::time_point now, Clock::time_point until) {
  if (until <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string wanted(name);
  if (wanted.find('/') != std::string::npos) {
    if (!is_executable_file(wanted)) return std::nullopt;
    return canonical(wanted);
  }
  const char* path_env = std::getenv("PATH");
  std::string_view dirs = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += wanted;
      if (is_executable_file(candidate)) {
        if (auto resolved = canonical(candidate)) return resolved;
      }
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::chrono::seconds child_deadline(std::chrono::seconds usual) {
  const char* text = std::getenv("ROVOZIROV_CHILD_TIMEOUT_S");
  if (!text || !*text) return usual;
  long long seconds = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, seconds);
  if (ec != std::errc() || ptr != end || seconds <= 0) return usual;
  return std::chrono::seconds(seconds);
}

std::string last_output_line(std::string_view output) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!output.empty() && is_space(output.back())) output.remove_suffix(1);
  const std::size_t start = output.find_last_of('\n');
  std::string_view line = start == std::string_view::npos ? output : output.substr(start + 1);
  while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
  return std::string(line);
}

ChildOutcome run_child(const ChildCall& call) {
  ChildOutcome outcome;
  const auto program = find_program(call.program);
  if (!program) {
    outcome.end = ChildOutcome::End::NotFound;
    return outcome;
  }

  // Everything the child needs is built before fork: it may not allocate.
  std::vector<std::string> argv_texts;
  if (call.confinement && sandbox_available()) {
    argv_texts =
        sandbox_command(sandbox_program(), *call.confinement, call.working_folder, *program, call.arguments);
  } else {
    argv_texts.reserve(call.arguments.size() + 1);
    argv_texts.push_back(*program);
    argv_texts.insert(argv_texts.end(), call.arguments.begin(), call.arguments.end());
  }
  std::vector<std::string> env_texts = child_environment(call);
  const std::vector<char*> argv = pointers(argv_texts);
  const std::vector<char*> envp = pointers(env_texts);

  int output_pipe[2];
  int report_pipe[2];
  if (::pipe2(output_pipe, O_CLOEXEC) != 0) {
    outcome.end = ChildOutcome::End::NotStarted;
    outcome.start_error = errno;
    return outcome;
  }
  Fd output_read(output_pipe[0]);
  Fd output_write(output_pipe[1]);
  if (::pipe2(report_pipe, O_CLOEXEC) != 0) {
    outcome.end = ChildOutcome::End::NotStarted;
    outcome.start_error = errno;
    return outcome;
  }
  Fd report_read(report_pipe[0]);
  Fd report_write(report_pipe[1]);

  const pid_t self = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    outcome.end = ChildOutcome::End::NotStarted;
    outcome.start_error = errno;
    return outcome;
  }
  if (pid == 0) {
    exec_child(argv_texts[0].c_str(), argv.data(), envp.data(), call.working_folder.c_str(), output_write.get(),
               report_write.get(), self);
  }
  // The child leads its group before it execs, and we signal the group only
  // after learning that it did.
  guard_group(pid);
  struct GroupRelease {
    pid_t group;
    ~GroupRelease() { release_group(group); }
  } group_release{pid};
  const auto started = Clock::now();
  output_write.reset();
  report_write.reset();

  int exec_error = 0;
  ssize_t got;
  while ((got = ::read(report_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  report_read.reset();
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.end = ChildOutcome::End::NotStarted;
    outcome.start_error = exec_error;
    return outcome;
  }

  Fd pid_fd;
#ifdef SYS_pidfd_open
  pid_fd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#endif
  const auto deadline = started + call.deadline;
  Clock::time_point kill_at{}, give_up_at{};
  bool terminated = false, killed = false, reaped = false;
  int wait_status = 0;
  char buffer[16384];

  for (;;) {
    auto now = Clock::now();
    if (!terminated && now >= deadline) {
      ::kill(-pid, SIGTERM);
      terminated = true;
      kill_at = now + kTermGrace;
    }
    if (terminated && !killed && now >= kill_at) {
      ::kill(-pid, SIGKILL);
      killed = true;
      give_up_at = now + kKillGrace;
    }
    if (killed && now >= give_up_at) break;

    if (!reaped) {
      int status = 0;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        reaped = true;
        wait_status = status;
      } else if (r < 0 && errno == ECHILD) {
        // SIGCHLD ignored somewhere in the process: the kernel reaped it and
        // its status is lost; what it wrote is what counts.
        reaped = true;
        wait_status = 0;
      }
    }
    if (reaped && !group_has_live_process(pid)) break;

    // Sleep until output arrives, the child ends, or the next moment to act.
    Clock::time_point wake = !terminated ? deadline : (!killed ? kill_at : give_up_at);
    if (reaped || pid_fd.get() < 0) wake = std::min(wake, now + kGroupPoll);
    pollfd fds[2];
    nfds_t count = 0;
    if (output_read.get() >= 0) fds[count++] = {output_read.get(), POLLIN, 0};
    if (!reaped && pid_fd.get() >= 0) fds[count++] = {pid_fd.get(), POLLIN, 0};
    const int ready = ::poll(fds, count, poll_timeout_ms(now, wake));
    if (ready > 0 && output_read.get() >= 0 && fds[0].revents != 0) {
      const ssize_t n = ::read(output_read.get(), buffer, sizeof buffer);
      if (n > 0) {
        keep_tail(outcome.output_tail, buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        output_read.reset();
      }
    }
  }

  // Whatever is still buffered in the pipe belongs to the tail.
  if (output_read.get() >= 0) {
    ::fcntl(output_read.get(), F_SETFL, ::fcntl(output_read.get(), F_GETFL) | O_NONBLOCK);
    ssize_t n;
    while ((n = ::read(output_read.get(), buffer, sizeof buffer)) > 0) {
      keep_tail(outcome.output_tail, buffer, static_cast<std::size_t>(n));
    }
  }
  if (outcome.output_tail.size() > kTailBytes) {
    outcome.output_tail.erase(0, outcome.output_tail.size() - kTailBytes);
  }
  if (!reaped) {
    // Only after giving up on a process that SIGKILL could not end.
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      wait_status = status;
    }
  }

  if (terminated) {
    outcome.end = ChildOutcome::End::TimedOut;
  } else if (WIFEXITED(wait_status)) {
    outcome.end = ChildOutcome::End::Exited;
    outcome.status = WEXITSTATUS(wait_status);
  } else {
    outcome.end = ChildOutcome::End::Signalled;
    outcome.status = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  }
  if (!reaped) {
    // Leave no zombie behind even then: reap it whenever it finally ends.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return outcome;
}

}  // namespace rz::platform
