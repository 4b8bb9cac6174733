#pragma once
// The text a user would read when an engine call fails.

#include <functional>
#include <string>

namespace rz::test {

// The display text of the EngineError that `call` throws, or "no error".
std::string engine_error_of(const std::function<void()>& call);

}  // namespace rz::test
