#pragma once
// Working copies: a document with its marks burned in, written to the
// temporary directory for a tool that reads its input from a path. The page
// deletes them afterwards with remove_temp_file.

#include <cstdint>
#include <span>
#include <string>

namespace rz::commands {

// Writes `pdf` to a new file "rovozirov_working_<pid>_<ns>.pdf" in the
// temporary directory and returns its path. The file is created exclusively
// with mode 0600 (a file or link already under that name is never opened; a
// fresh name is tried instead), and a partly written copy is removed.
// Throws CommandError with the bare system message ("... (os error N)").
std::string write_working_copy(std::span<const std::uint8_t> pdf);

}  // namespace rz::commands
