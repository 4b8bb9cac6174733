#include "commands/dispatcher.h"

namespace rz::commands {

CommandReply::CommandReply(std::unique_ptr<ReplySink> sink) : sink_(std::move(sink)) {}

CommandReply& CommandReply::operator=(CommandReply&& other) noexcept {
  if (this != &other) {
    if (sink_) sink_->reject("The command was dropped without an answer");
    sink_ = std::move(other.sink_);
  }
  return *this;
}

CommandReply::~CommandReply() {
  if (sink_) sink_->reject("The command was dropped without an answer");
}

void CommandReply::resolve(std::string json) {
  if (auto sink = std::move(sink_)) sink->resolve(std::move(json));
}

void CommandReply::reject(std::string message) {
  if (auto sink = std::move(sink_)) sink->reject(std::move(message));
}

bool command_dispatcher(CommandRequest&) { return false; }

std::string command_not_found_message(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace rz::commands
