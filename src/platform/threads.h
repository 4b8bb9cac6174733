#pragma once
// Starting threads with a stack size of our choosing (std::thread has no way
// to ask for one; OCR and PDF parsing can recurse deeply).

#include <cstddef>
#include <functional>

namespace rz::platform {

// Starts `body` on a new detached thread with a stack of `stack_size` bytes.
// Returns 0, or the errno value why the thread could not be started.
int start_detached_thread(std::size_t stack_size, std::function<void()> body);

}  // namespace rz::platform
