#pragma once
// The working copies this program leaves in the temporary directory for the
// page to delete later: regular files named "rovozirov_working_...".

#include <string>
#include <string_view>

namespace rz::commands {

inline constexpr std::string_view kWorkingCopyPrefix = "rovozirov_working_";

// True only for a regular file (not a link, not a folder) directly inside the
// temporary directory whose name starts with kWorkingCopyPrefix.
bool is_working_copy(const std::string& path);

}  // namespace rz::commands
