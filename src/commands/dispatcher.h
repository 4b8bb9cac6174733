#pragma once
// The one entry from the outside (the window's bridge, rovozirov-invoke) into
// the command layer. The caller hands over a request and a reply; the
// dispatcher answers it exactly once, now (synchronous commands) or later from
// a pool thread (asynchronous ones). Callers that must answer on a particular
// thread (the window) marshal inside their ReplySink.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.h"
#include "payload/bytes.h"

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

  // A sink that carries byte buffers beside the JSON says so, and then gets
  // answers holding buffers through resolve_with_buffers: `json` has the
  // placeholder {"$rovozirovBytes":i} where buffer i stands. Every other sink
  // gets them through resolve(), written into the JSON as byte values.
  virtual bool takes_buffers() const { return false; }
  virtual void resolve_with_buffers(std::string json, std::vector<Bytes> buffers);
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

  void resolve(Answer answer);
  void reject(std::string message);
  bool answered() const { return sink_ == nullptr; }

 private:
  std::unique_ptr<ReplySink> sink_;
};

struct CommandRequest {
  std::string name;
  std::string args_json;  // the JSON object of camelCase arguments
  CommandReply reply;
  // Byte buffers that came beside the JSON (the window's transport): the
  // JSON then holds {"$rovozirovBytes":i} where buffer i stands. Without
  // them (every plain JSON caller) such an object is just an object.
  std::optional<std::vector<Bytes>> buffers = std::nullopt;
};

// Runs or starts the named command. Returns false, leaving `request.reply`
// unanswered, when no command has that exact name; the caller then rejects with
// command_not_found_message().
bool command_dispatcher(CommandRequest& request);

std::string command_not_found_message(std::string_view name);

}  // namespace rz::commands
