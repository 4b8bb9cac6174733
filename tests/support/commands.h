#pragma once
// Calling commands in-process, as the window's bridge does: a request with a
// reply that records its answers.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "commands/dispatcher.h"

namespace rz::test {

// What a request was answered with, shared between the reply and the test.
class AnswerLog {
 public:
  void record(bool ok, std::string text);
  // Waits for the first answer; false on timeout.
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  int answers() const;
  bool ok() const;
  std::string text() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  int answers_ = 0;
  bool ok_ = false;
  std::string text_;
};

// A reply whose answers go to `log`.
rz::commands::CommandReply recording_reply(std::shared_ptr<AnswerLog> log);

struct CommandResult {
  bool found = false;     // the dispatcher knew the name
  bool answered = false;  // an answer came within the time allowed
  bool ok = false;        // resolved (true) or rejected (false)
  std::string text;       // the JSON answer, or the rejection text
};

// Runs one command through the program's dispatcher and waits for its answer.
CommandResult call_command(const std::string& name, const std::string& json_args,
                           std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Test expectations on an answer: resolved with exactly `json`, or rejected
// with exactly `text`.
void expect_command_resolved(const CommandResult& result, const std::string& json);
void expect_command_rejected(const CommandResult& result, const std::string& text);

}  // namespace rz::test
