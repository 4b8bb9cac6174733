#pragma once
// A private folder in the temporary directory for one conversion: created
// with a unique name that no other account can have planted (mkdtemp, mode
// 0700), and removed with everything in it when the conversion ends, however
// it ends: should the whole program end first (the window closed, the
// process killed), the exit keeper removes it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rz::engine {

class WorkingFolder {
 public:
  // "<temp>/<prefix>XXXXXX"; EngineError::io when it cannot be created.
  explicit WorkingFolder(std::string_view prefix);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  std::uint32_t guard_ = 0;
};

// Writes `data` as the file `path` inside a working folder (created or
// truncated; a link there is never followed). EngineError::io on failure.
void write_working_file(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace rz::engine
