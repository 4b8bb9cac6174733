#pragma once
// Which file a path names, and which version of it is there now: the page
// keeps one tab per file (however the path was written) and asks before a
// save replaces a file that another program changed since it was read.

#include <optional>
#include <string>

namespace rz::platform {

struct FileIdentity {
  // The absolute path with every symbolic link, "." and ".." resolved.
  std::string resolved_path;
  // Changes whenever the file is written or replaced: device, inode, size and
  // modification time (nanoseconds). Only ever compared for equality.
  std::string version;
};

// Nothing when the path names no file (or a component is not a folder);
// throws std::system_error for any other failure (permission denied, ...).
std::optional<FileIdentity> file_identity(const std::string& path);

}  // namespace rz::platform
