#pragma once
// A command's own failure: the text rejects the page's call exactly as given,
// with no prefix. Engine failures travel as rz::engine::EngineError instead and
// are answered with their display text.

#include <stdexcept>
#include <string>

namespace rz::commands {

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

// A missing or ill-typed argument; the text names the argument and the command.
class ArgumentError : public std::runtime_error {
 public:
  explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rz::commands
