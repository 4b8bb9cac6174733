#include "platform/process/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/process/child_process.h"

namespace rz::platform {
namespace {

// The top-level names that hold programs and libraries; on a merged /usr
// they are links into it, elsewhere folders of their own.
constexpr const char* kSystemTops[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// Settings the programs read, where present: the dynamic linker's cache,
// fonts, local time, and the programs' own system-wide settings. Not the
// rest of /etc (accounts, keys, the network's settings).
constexpr const char* kSystemSettings[] = {
    "/etc/ld.so.cache", "/etc/ld.so.conf",  "/etc/ld.so.conf.d", "/etc/fonts",      "/etc/alternatives",
    "/etc/localtime",   "/etc/libreoffice", "/etc/chromium",     "/etc/chromium.d", "/var/cache/fontconfig",
};

bool under(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

void add(std::vector<std::string>& args, std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) args.emplace_back(item);
}

bool probe(const std::string& bwrap) {
  std::string truth = "/usr/bin/true";
  if (::access(truth.c_str(), X_OK) != 0) truth = "/bin/true";
  ChildCall call;
  call.program = bwrap;
  call.working_folder = "/";
  const std::vector<std::string> command = sandbox_command(bwrap, {}, "", truth, {});
  call.arguments.assign(command.begin() + 1, command.end());
  call.deadline = std::chrono::seconds(20);
  return run_child(call).exited_zero();
}

struct Probe {
  std::string bwrap;  // empty when programs cannot be confined here
};

// Found once for the life of the process: the system's own bubblewrap
// before one on PATH, so a later change of PATH neither swaps the program
// nor makes the answer change.
const Probe& probed() {
  static const Probe result = [] {
    Probe probe_result;
    std::optional<std::string> found;
    for (const char* path : {"/usr/bin/bwrap", "/bin/bwrap", "/usr/local/bin/bwrap"}) {
      if ((found = find_program(path))) break;
    }
    if (!found) found = find_program("bwrap");
    if (found && probe(*found)) probe_result.bwrap = *found;
    return probe_result;
  }();
  return result;
}

}  // namespace

std::string sandbox_program() {
  return probed().bwrap;
}

bool sandbox_available() {
  const char* setting = std::getenv("ROVOZIROV_SANDBOX");
  if (setting && std::strcmp(setting, "off") == 0) return false;
  return !probed().bwrap.empty();
}

std::vector<std::string> sandbox_command(const std::string& bwrap, const Confinement& confinement,
                                         const std::string& working_folder, const std::string& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> args{bwrap};
  // The caller's session is already the program's own (no terminal), and
  // keeping it leaves every process inside in the caller's process group.
  add(args, {"--unshare-all", "--die-with-parent", "--cap-drop", "ALL"});
  add(args, {"--ro-bind", "/usr", "/usr"});
  for (const char* top : kSystemTops) {
    struct stat st {};
    if (::lstat(top, &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(top, target, sizeof target - 1);
      if (n <= 0) continue;
      add(args, {"--symlink", std::string_view(target, static_cast<std::size_t>(n)), top});
    } else if (S_ISDIR(st.st_mode)) {
      add(args, {"--ro-bind", top, top});
    }
  }
  // Software installed outside the distribution's folders (LibreOffice's own
  // packages, Chrome) lives in /opt.
  add(args, {"--ro-bind-try", "/opt", "/opt"});
  for (const char* path : kSystemSettings) add(args, {"--ro-bind-try", path, path});
  add(args, {"--dev", "/dev", "--tmpfs", "/dev/shm", "--proc", "/proc", "--tmpfs", "/tmp"});
  const std::string program_folder = program.substr(0, program.rfind('/'));
  if (!program_folder.empty() && !under(program, "/usr") && !under(program, "/opt")) {
    add(args, {"--ro-bind", program_folder, program_folder});
  }
  for (const std::string& path : confinement.readable) add(args, {"--ro-bind-try", path, path});
  if (!working_folder.empty()) {
    add(args, {"--bind", working_folder, working_folder, "--chdir", working_folder});
  } else {
    add(args, {"--chdir", "/"});
  }
  args.emplace_back("--");
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  return args;
}

}  // namespace rz::platform
