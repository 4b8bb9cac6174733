#pragma once
// Process start-up: the window, the embedded page, the command bridge and the
// event loop. run() returns the process's exit status when the window has
// closed (0), or 101 when the application could not start.

namespace rz::app {

int run(int argc, char** argv);

}  // namespace rz::app
