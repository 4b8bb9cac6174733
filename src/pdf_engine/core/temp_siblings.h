#pragma once
// The names of a save's temporary siblings, and the removal of those that a
// process killed in the middle of a save left behind. Private to files.cpp.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rz::engine {

// "<name>.<pid>-<serial>.quorva.tmp", the name cut (never inside a UTF-8
// sequence) so that the whole fits in `name_max` bytes. The process id in it
// says whose save it is.
std::string temp_sibling_name(const std::string& name, pid_t pid, unsigned serial, std::size_t name_max);

// The temporary siblings in one folder whose process is gone, found by one
// reading of the folder. Only regular files of this user count; a process
// that still runs (or that this user may not signal) keeps its files; this
// process's own count while `in_progress` does not claim them. Every failure
// is ignored: a leftover that cannot be removed never fails a save.
class StaleSiblings {
 public:
  // `folder` is empty (the working folder) or ends with '/'.
  StaleSiblings(const std::string& folder, const std::function<bool(const std::string& path)>& in_progress);
  // Removes the leftovers of saves to the file `name` in the folder.
  void remove_for(const std::string& name);

 private:
  struct Leftover {
    std::string file;
    std::size_t room;  // bytes its suffix left for the target's name
  };
  void remove(const std::string& file) const;

  std::string folder_;
  std::multimap<std::string, Leftover> whole_;         // by the target name they were written for
  std::vector<std::pair<std::string, Leftover>> cut_;  // names that may have been cut to fit
};

}  // namespace rz::engine
