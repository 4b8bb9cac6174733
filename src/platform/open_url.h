#pragma once
// Hands a web address to the desktop's default handler (the user's browser).

#include <string>

namespace rz::platform {

// Starts `xdg-open` with the address as its one argument (no shell parses
// it) and does not wait for the browser. Returns 0, or the errno value why the
// handler could not be started.
int open_with_default_handler(const std::string& url);

}  // namespace rz::platform
