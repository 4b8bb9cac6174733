/*
 * Names the temporary files that a save writes beside its target, and deletes those whose process
 * has ended. The constructor reads the folder once, parses matching entry names back into target,
 * process id and suffix length, and files the stale ones by target name and, where the name may
 * have been shortened, in a second list. Removal for one target then looks in both. The builder
 * and the parser share one name format, so a change to either needs the same change in the other.
 */
#include "pdf_engine/core/temp_siblings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <unordered_map>

namespace rz::engine {
namespace {

constexpr std::string_view kTail = ".quorva.tmp";

// Cuts `name` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cut_name(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  // name[end] is the first byte dropped. While it is a continuation byte the cut would split a
  // character, so the cut moves back: "abcé" (5 bytes) with limit 4 becomes "abc".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string suffix_of(pid_t pid, unsigned serial) {
  return "." + std::to_string(pid) + "-" + std::to_string(serial) + std::string(kTail);
}

// Decimal digits as to_string writes them (no sign, no leading zero).
template <class T>
bool read_number(std::string_view text, T& value) {
  // Ten digits are enough for a 32-bit value; from_chars reports the ten-digit numbers that still
  // overflow.
  if (text.empty() || text.size() > 10 || (text.front() == '0' && text.size() > 1)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

struct Parsed {
  std::string target;  // the (possibly cut) name of the file saved to
  pid_t pid = 0;
  std::size_t suffix_size = 0;
};

// Reads "<target>.<pid>-<serial>.quorva.tmp".
bool parse(std::string_view file, Parsed& out) {
  if (!file.ends_with(kTail)) return false;
  const std::string_view head = file.substr(0, file.size() - kTail.size());
  // The last dot is the one before the numbers, so targets may contain dots themselves:
  // "a.pdf.12-3.quorva.tmp" gives target "a.pdf", pid 12 and a suffix of 16 bytes.
  const auto dot = head.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view numbers = head.substr(dot + 1);
  const auto dash = numbers.find('-');
  unsigned serial = 0;
  // A pid of 0 must not get through, because kill() would take it as the caller's own process
  // group.
  if (dash == std::string_view::npos || !read_number(numbers.substr(0, dash), out.pid) || out.pid <= 0 ||
      !read_number(numbers.substr(dash + 1), serial))
    return false;
  out.target = std::string(head.substr(0, dot));
  out.suffix_size = file.size() - dot;
  return true;
}

bool process_gone(pid_t pid) {
  // Signal 0 sends nothing and only checks the process. EPERM means that it exists under another
  // user, so ESRCH alone counts as gone.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temp_sibling_name(const std::string& name, pid_t pid, unsigned serial, std::size_t name_max) {
  const std::string suffix = suffix_of(pid, serial);
  // The comparison keeps the unsigned subtraction from wrapping when the suffix alone exceeds the
  // limit.
  const std::size_t room = name_max > suffix.size() ? name_max - suffix.size() : 0;
  return cut_name(name, room) + suffix;
}

StaleSiblings::StaleSiblings(const std::string& folder,
                             const std::function<bool(const std::string& path)>& in_progress)
    : folder_(folder) {
  const std::string where = folder.empty() ? "." : folder;
  long name_max = ::pathconf(where.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  DIR* dir = ::opendir(where.c_str());
  if (!dir) return;
  const pid_t self = ::getpid();
  const uid_t user = ::geteuid();
  // Remembers the answer for each pid, so several leftovers of one process cost a single kill()
  // call.
  std::unordered_map<pid_t, bool> gone;
  while (const dirent* entry = ::readdir(dir)) {
    Parsed parsed;
    if (!parse(entry->d_name, parsed)) continue;
    const std::string file = entry->d_name;
    // Pids are reused, so a file with our own pid may come from an earlier process; only the
    // callback can tell it from a save now running.
    if (parsed.pid == self) {
      if (in_progress(folder_ + file)) continue;
    } else {
      auto [known, fresh] = gone.try_emplace(parsed.pid, false);
      if (fresh) known->second = process_gone(parsed.pid);
      if (!known->second) continue;
    }
    struct stat st {};
    // A symbolic link is examined itself, not its destination, and so fails the regular file test.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != user)
      continue;
    const std::size_t room =
        static_cast<std::size_t>(name_max) > parsed.suffix_size ? name_max - parsed.suffix_size : 0;
    Leftover leftover{file, room};
    // A name that fills its room may be the cut form of a longer one (a UTF-8
    // sequence cut whole can leave up to three bytes unused).
    if (parsed.target.size() + 3 >= room) cut_.emplace_back(parsed.target, leftover);
    // This moves from both values, so it must come after the copy into cut_.
    whole_.emplace(std::move(parsed.target), std::move(leftover));
  }
  ::closedir(dir);
}

void StaleSiblings::remove_for(const std::string& name) {
  const auto [first, last] = whole_.equal_range(name);
  for (auto it = first; it != last; ++it) remove(it->second.file);
  for (const auto& [target, leftover] : cut_) {
    // Names of equal length were already handled through whole_. A longer one matches if cutting
    // it to the same room gives the stored target.
    if (name.size() > target.size() && cut_name(name, leftover.room) == target) remove(leftover.file);
  }
}

void StaleSiblings::remove(const std::string& file) const {
  ::unlink((folder_ + file).c_str());
}

}  // namespace rz::engine
