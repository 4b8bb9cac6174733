/*
 * Turns the callback-style answer of a command into a plain value a test can check. The request
 * carries a reply whose sink writes into a shared AnswerLog, while the calling thread waits on
 * that log and then copies it out.
 */
#include "support/commands.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace {

// Shares ownership of the log, so an answer that comes after call_command has timed out still has
// somewhere to go.
class LogSink : public rz::commands::ReplySink {
 public:
  explicit LogSink(std::shared_ptr<AnswerLog> log) : log_(std::move(log)) {}
  void resolve(std::string json) override { log_->record(true, std::move(json)); }
  void reject(std::string message) override { log_->record(false, std::move(message)); }

 private:
  std::shared_ptr<AnswerLog> log_;
};

}  // namespace

void AnswerLog::record(bool ok, std::string text) {
  std::lock_guard lock(mutex_);
  // The first answer is kept and later ones are only counted, which lets a test notice a command
  // that answers twice.
  if (answers_++ == 0) {
    ok_ = ok;
    text_ = std::move(text);
  }
  answered_.notify_all();
}

bool AnswerLog::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate catches an answer recorded before the wait began and ignores spurious wake-ups.
  return answered_.wait_for(lock, timeout, [this] { return answers_ > 0; });
}

int AnswerLog::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

bool AnswerLog::ok() const {
  std::lock_guard lock(mutex_);
  return ok_;
}

std::string AnswerLog::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

rz::commands::CommandReply recording_reply(std::shared_ptr<AnswerLog> log) {
  return rz::commands::CommandReply(std::make_unique<LogSink>(std::move(log)));
}

CommandResult call_command(const std::string& name, const std::string& json_args,
                           std::chrono::milliseconds timeout) {
  auto log = std::make_shared<AnswerLog>();
  CommandResult result;
  {
    rz::commands::CommandRequest request{name, json_args, recording_reply(log)};
    result.found = rz::commands::command_dispatcher(request);
    if (!result.found) {
      // The rejection reaches only the log; the result returned keeps its defaults, with found and
      // answered false.
      request.reply.reject(rz::commands::command_not_found_message(name));
      return result;
    }
  }
  result.answered = log->wait(timeout);
  result.ok = log->ok();
  result.text = log->text();
  return result;
}

void expect_command_resolved(const CommandResult& result, const std::string& json) {
  EXPECT_TRUE(result.found);
  EXPECT_TRUE(result.answered);
  EXPECT_TRUE(result.ok) << result.text;
  EXPECT_EQ(result.text, json);
}

void expect_command_rejected(const CommandResult& result, const std::string& text) {
  EXPECT_TRUE(result.found);
  EXPECT_TRUE(result.answered);
  EXPECT_FALSE(result.ok) << result.text;
  EXPECT_EQ(result.text, text);
}

}  // namespace rz::test
