#pragma once
// The table of commands the page can call, and how each one runs.
//
// A synchronous command decodes its arguments and answers before the
// dispatcher returns, on the caller's thread. An asynchronous command is
// moved whole onto the blocking pool: there it decodes its arguments, and the
// job it returns runs on the same pool thread; its answer goes back through
// the request's reply.
//
// Handlers answer with JSON text, byte buffers kept apart (see answer.h,
// answers.h). They fail by throwing:
//   ArgumentError  - from Args: the text names the key and the command;
//   CommandError   - the command's own text, answered without a prefix;
//   rz::engine::EngineError - answered with its display text;
//   anything else from a job - "Background task error: " + its text.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.h"
#include "commands/args.h"
#include "commands/blocking_pool.h"
#include "commands/dispatcher.h"

namespace rz::commands {

// Runs on the pool after the arguments were decoded; owns them.
using Job = std::function<Answer()>;
using SyncHandler = std::function<Answer(Args&)>;
// Decodes the arguments (on the pool) and returns the job that uses them.
using AsyncHandler = std::function<Job(Args&)>;

class Registry {
 public:
  // Names are unique (a second registration of a name throws std::logic_error).
  void add_sync(std::string name, SyncHandler handler);
  void add_async(std::string name, AsyncHandler handler);

  struct Entry {
    SyncHandler sync;    // set for synchronous commands
    AsyncHandler async;  // set for asynchronous commands
  };
  // Exact, case-sensitive match; nullptr when there is no such command.
  const Entry* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  void add(std::string name, Entry entry);
  std::map<std::string, Entry, std::less<>> entries_;
};

// The program's commands, registered once on first use.
const Registry& command_registry();

// command_dispatcher() over a given table and pool (tests use their own).
bool dispatch(const Registry& registry, CommandRequest& request, BlockingPool& pool);

// What a finished job answers: its value, or the text its failure is shown with.
struct JobOutcome {
  bool ok = false;
  Answer value;
  std::string error;
};
JobOutcome run_job(const Job& job);

}  // namespace rz::commands
