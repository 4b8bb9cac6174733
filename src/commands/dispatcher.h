#pragma once
// The one entry from the outside (the window's bridge, rovozirov-invoke) into
// the command layer. The caller hands over a request and a reply; the
// dispatcher answers it exactly once, now (synchronous commands) or later from
// a pool thread (asynchronous ones). Callers that must answer on a particular
// thread (the window) marshal inside their ReplySink.

#include <memory>
#include <string>
#include <string_view>

namespace rz::commands {

// Where an answer goes. Implemented by the window bridge and by the invoke tool.
// Called at most once, from any thread.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // `json` is the complete JSON text of the result value.
  virtual void resolve(std::string json) = 0;
  // `message` is the plain rejection text the page's promise rejects with.
  virtual void reject(std::string message) = 0;
};

// Answers exactly once. Moving it moves the duty; a reply destroyed without an
// answer rejects, so no request is ever left pending.
class CommandReply {
 public:
  explicit CommandReply(std::unique_ptr<ReplySink> sink);
  CommandReply(CommandReply&&) noexcept = default;
  CommandReply& operator=(CommandReply&&) noexcept;
  CommandReply(const CommandReply&) = delete;
  CommandReply& operator=(const CommandReply&) = delete;
  ~CommandReply();

  void resolve(std::string json);
  void reject(std::string message);
  bool answered() const { return sink_ == nullptr; }

 private:
  std::unique_ptr<ReplySink> sink_;
};

struct CommandRequest {
  std::string name;
  std::string args_json;  // the JSON object of camelCase arguments
  CommandReply reply;
};

// Runs or starts the named command. Returns false, leaving `request.reply`
// unanswered, when no command has that exact name; the caller then rejects with
// command_not_found_message().
bool command_dispatcher(CommandRequest& request);

std::string command_not_found_message(std::string_view name);

}  // namespace rz::commands
