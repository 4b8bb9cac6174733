#include "commands/dispatcher.h"

#include <memory>

#include "commands/command_error.h"
#include "commands/registry.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::commands {
namespace {
// What a request is rejected with when its reply is destroyed unanswered.
constexpr const char* kDroppedMessage = "The command was dropped without an answer";
}  // namespace

CommandReply::CommandReply(std::unique_ptr<ReplySink> sink) : sink_(std::move(sink)) {}

CommandReply& CommandReply::operator=(CommandReply&& other) noexcept {
  if (this != &other) {
    if (sink_) sink_->reject(kDroppedMessage);
    sink_ = std::move(other.sink_);
  }
  return *this;
}

CommandReply::~CommandReply() {
  if (sink_) sink_->reject(kDroppedMessage);
}

void ReplySink::resolve_with_buffers(std::string, std::vector<Bytes>) {
  reject("This caller cannot take byte buffers beside the answer");
}

void CommandReply::resolve(Answer answer) {
  auto sink = std::move(sink_);
  if (!sink) return;
  if (answer.has_buffers() && sink->takes_buffers()) {
    std::string json = answer.json_with_placeholders();
    sink->resolve_with_buffers(std::move(json), answer.take_buffers());
  } else {
    sink->resolve(answer.take_json());
  }
}

void CommandReply::reject(std::string message) {
  if (auto sink = std::move(sink_)) sink->reject(std::move(message));
}

namespace {

constexpr std::string_view kBackgroundError = "Background task error: ";

std::vector<Bytes>* side_buffers(CommandRequest& request) {
  return request.buffers ? &*request.buffers : nullptr;
}

// The page's text for the exception being handled; call it only inside a
// catch block. Our own errors carry their full text; anything else is
// reported under `prefix`, the path it failed on ("Command failed: " for a
// synchronous body, "Background task error: " on the pool), and an exception
// without a message as `without_message`.
std::string failure_text(std::string_view prefix, std::string_view without_message) {
  try {
    throw;
  } catch (const ArgumentError& e) {
    return e.what();
  } catch (const CommandError& e) {
    return e.what();
  } catch (const rz::engine::EngineError& e) {
    return e.display();
  } catch (const std::exception& e) {
    return std::string(prefix) + e.what();
  } catch (...) {
    return std::string(without_message);
  }
}

void run_sync(const Registry::Entry& entry, CommandRequest& request) {
  CommandReply& reply = request.reply;
  try {
    Args args(request.name, request.args_json, side_buffers(request));
    reply.resolve(entry.sync(args));
  } catch (...) {
    reply.reject(failure_text("Command failed: ", "Command failed"));
  }
}

// The whole life of an asynchronous command on its pool thread.
void run_async(const Registry::Entry& entry, CommandRequest& request) {
  CommandReply& reply = request.reply;
  Job job;
  try {
    Args args(request.name, request.args_json, side_buffers(request));
    job = entry.async(args);
  } catch (...) {
    reply.reject(failure_text(kBackgroundError, std::string(kBackgroundError) + "the task failed without a message"));
    return;
  }
  // The arguments now live in the job; the request text is no longer needed.
  std::string().swap(request.args_json);
  request.buffers.reset();
  JobOutcome outcome = run_job(job);
  job = nullptr;  // release the arguments before answering
  if (outcome.ok) {
    reply.resolve(std::move(outcome.value));
  } else {
    reply.reject(std::move(outcome.error));
  }
}

}  // namespace

JobOutcome run_job(const Job& job) {
  try {
    return {true, job(), {}};
  } catch (...) {
    return {false, {}, failure_text(kBackgroundError, std::string(kBackgroundError) + "the job failed without a message")};
  }
}

bool dispatch(const Registry& registry, CommandRequest& request, BlockingPool& pool) {
  const Registry::Entry* entry = registry.find(request.name);
  if (!entry) return false;
  if (entry->sync) {
    run_sync(*entry, request);
    return true;
  }
  // The task owns the request from here on; if it is never run, dropping it
  // rejects the call, so the page is answered either way.
  auto task = std::make_shared<CommandRequest>(std::move(request));
  const int rc = pool.submit([entry, task] { run_async(*entry, *task); });
  if (rc != 0) {
    task->reply.reject(std::string(kBackgroundError) +
                       "no thread could be started for the command: " + rz::engine::os_error_text(rc));
  }
  return true;
}

bool command_dispatcher(CommandRequest& request) {
  return dispatch(command_registry(), request, blocking_pool());
}

std::string command_not_found_message(std::string_view name) {
  return "Command `" + std::string(name) + "` not found";
}

}  // namespace rz::commands
