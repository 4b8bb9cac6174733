#pragma once
// Which file a save replaces. Private to files.cpp.

#include <string>

namespace rz::engine {

extern const char* const kForeignLinkMessage;

// The folder part of `path` with its trailing slash; empty for a bare name.
std::string folder_of(const std::string& path);

// The file a save to `target` must replace: a symbolic link is followed
// (also a dangling one, whose target is then created), so the link stays and
// the file it names gets the new bytes. As the kernel's protected_symlinks
// rule has it, a link in a sticky world-writable folder (such as /tmp) is
// followed only when it belongs to this user or to the folder's owner: any
// other user could plant it there to have a file of ours replaced.
// EngineError::Io on failure.
std::string resolve_save_target(const std::string& target);

}  // namespace rz::engine
