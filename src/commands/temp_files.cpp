/*
 * Tells the program's own working copies from other files, testing the name before asking the file
 * system.
 */
#include "commands/temp_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "pdf_engine/core/files.h"

namespace rz::commands {
namespace {

// The canonical form of an existing folder, or "" when it has none.
std::string canonical_folder(const std::string& path) {
  // realpath allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace

bool is_working_copy(const std::string& path) {
  // c_str() would end at the NUL, so lstat would see another path than the one tested.
  if (path.find('\0') != std::string::npos) return false;
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.size() <= kWorkingCopyPrefix.size() || !name.starts_with(kWorkingCopyPrefix)) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string parent = p.has_parent_path() ? p.parent_path().string() : ".";
  const std::string folder = canonical_folder(parent);
  // Both sides are resolved, so a linked temporary directory still matches; the empty test keeps
  // two failed lookups from comparing equal.
  return !folder.empty() && folder == canonical_folder(rz::engine::temp_directory());
}

}  // namespace rz::commands
