#include "platform/process/exit_keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace rz::platform {
namespace {

enum Kind : std::int32_t { kGuardGroup = 1, kReleaseGroup, kGuardFolder, kReleaseFolder };

struct Header {
  std::int32_t kind;
  std::int32_t value;    // the group, or the folder's id
  std::uint32_t length;  // of the folder path that follows
};
constexpr std::size_t kMaxPath = PATH_MAX;

struct Message {
  Header header;
  char path[kMaxPath];
};

// The keeper's tables. It is a forked copy of a threaded process and may not
// allocate, so they are fixed in size; a registration past them is ignored.
constexpr int kMaxGroups = 256;
constexpr int kMaxFolders = 64;
struct Folder {
  std::int32_t id;
  char path[kMaxPath + 1];
};
pid_t g_groups[kMaxGroups];
Folder g_folders[kMaxFolders];

constexpr int kMaxDepth = 64;

void sleep_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

bool read_exact(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Empties the open folder `dir`: links and files are unlinked, never followed;
// folders are emptied and removed. Entries go while the folder is read, so it
// is read again from the start until a pass finds nothing to remove.
void empty_folder(int dir, int depth) {
  alignas(dirent64) char buffer[2048];
  for (int pass = 0; pass < 100; ++pass) {
    bool removed = false;
    ::lseek(dir, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(dir, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (errno != EISDIR && errno != EPERM) continue;
        if (depth < kMaxDepth) {
          const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) {
            empty_folder(sub, depth + 1);
            ::close(sub);
          }
        }
        if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

void remove_folder(const char* path) {
  // Processes killed a moment ago may still finish a call that creates a
  // file; a few tries outlast them.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    empty_folder(dir, 0);
    ::close(dir);
    if (::rmdir(path) == 0 || errno == ENOENT) return;
    sleep_ms(50);
  }
}

void clean_up() {
  bool any_group = false;
  for (const pid_t group : g_groups) {
    if (group > 0 && ::kill(-group, SIGKILL) == 0) any_group = true;
  }
  if (any_group) {
    // Until they are gone (or zombies), for at most a second.
    for (int i = 0; i < 20; ++i) {
      sleep_ms(50);
      bool alive = false;
      for (const pid_t group : g_groups) alive = alive || (group > 0 && ::kill(-group, 0) == 0);
      if (!alive) break;
    }
  }
  for (const Folder& folder : g_folders) {
    if (folder.id != 0) remove_folder(folder.path);
  }
}

// Runs in the forked keeper: async-signal-safe calls only, no allocation.
[[noreturn]] void keeper_main(int link_fd) {
  // A group of its own, so a terminal's Ctrl-C or a kill of our group spares
  // it; and deaf to the polite signals, since it ends by itself.
  ::setpgid(0, 0);
  struct sigaction action {};
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    action.sa_handler =
        (sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT || sig == SIGPIPE ||
         sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU || sig == SIGUSR1 || sig == SIGUSR2)
            ? SIG_IGN
            : SIG_DFL;
    ::sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  // Nothing of ours stays open in it: not our standard streams (someone may
  // wait for their end), nor the links of other keepers, whose end must mean our end.
  const int moved = ::fcntl(link_fd, F_DUPFD_CLOEXEC, 10);
  if (moved < 0) ::_exit(1);
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
  }
  ::dup2(moved, 3);
  link_fd = 3;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
#endif
  {
    for (int fd = 4; fd < 65536; ++fd) ::close(fd);
  }

  std::memset(g_groups, 0, sizeof g_groups);
  std::memset(g_folders, 0, sizeof g_folders);
  static Message message;
  while (read_exact(link_fd, &message.header, sizeof message.header)) {
    const Header& h = message.header;
    if (h.length > kMaxPath || !read_exact(link_fd, message.path, h.length)) break;
    switch (h.kind) {
      case kGuardGroup:
        for (pid_t& slot : g_groups) {
          if (slot == 0) {
            slot = h.value;
            break;
          }
        }
        break;
      case kReleaseGroup:
        for (pid_t& slot : g_groups) {
          if (slot == h.value) slot = 0;
        }
        break;
      case kGuardFolder:
        for (Folder& slot : g_folders) {
          if (slot.id == 0) {
            slot.id = h.value;
            std::memcpy(slot.path, message.path, h.length);
            slot.path[h.length] = '\0';
            break;
          }
        }
        break;
      case kReleaseFolder:
        for (Folder& slot : g_folders) {
          if (slot.id == h.value) slot.id = 0;
        }
        break;
      default: break;
    }
  }
  clean_up();
  ::_exit(0);
}

class Keeper {
 public:
  // Sends one message, starting the keeper first when this process has none.
  void send(Kind kind, std::int32_t value, const std::string& path = {}) {
    if (path.size() > kMaxPath) return;
    std::lock_guard lock(mutex_);
    if (!started_here()) start();
    if (write_fd_ < 0) return;
    Message message{};
    message.header = {kind, value, static_cast<std::uint32_t>(path.size())};
    std::memcpy(message.path, path.data(), path.size());
    // A socket rather than a pipe: a keeper that is gone (it never should
    // be) makes the send fail instead of raising SIGPIPE in the program.
    const char* data = reinterpret_cast<const char*>(&message);
    std::size_t left = sizeof message.header + path.size();
    while (left > 0) {
      const ssize_t n = ::send(write_fd_, data, left, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  std::int32_t next_id() {
    std::lock_guard lock(mutex_);
    if (++last_id_ <= 0) last_id_ = 1;
    return last_id_;
  }

  pid_t pid() {
    std::lock_guard lock(mutex_);
    return started_here() ? keeper_ : 0;
  }

 private:
  // A forked copy of a process inherits our state but must not share the
  // keeper: its own end is not the end of the process that started it.
  bool started_here() const { return owner_ == ::getpid(); }

  void start() {
    if (write_fd_ >= 0) ::close(write_fd_);  // the parent's, inherited
    write_fd_ = -1;
    keeper_ = 0;
    owner_ = ::getpid();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) keeper_main(fds[0]);
    ::close(fds[0]);
    if (pid < 0) {
      ::close(fds[1]);
      return;
    }
    write_fd_ = fds[1];
    keeper_ = pid;
  }

  std::mutex mutex_;
  pid_t owner_ = 0;
  pid_t keeper_ = 0;
  int write_fd_ = -1;
  std::int32_t last_id_ = 0;
};

Keeper& keeper() {
  static Keeper* instance = new Keeper;  // never destroyed: used until the very end
  return *instance;
}

}  // namespace

std::uint32_t guard_folder(const std::string& folder) {
  if (folder.empty() || folder.size() > kMaxPath) return 0;
  const std::int32_t id = keeper().next_id();
  keeper().send(kGuardFolder, id, folder);
  return static_cast<std::uint32_t>(id);
}

void release_folder(std::uint32_t id) {
  if (id != 0) keeper().send(kReleaseFolder, static_cast<std::int32_t>(id));
}

void guard_group(pid_t group) {
  if (group > 0) keeper().send(kGuardGroup, group);
}

void release_group(pid_t group) {
  if (group > 0) keeper().send(kReleaseGroup, group);
}

pid_t exit_keeper_pid() {
  return keeper().pid();
}

}  // namespace rz::platform
