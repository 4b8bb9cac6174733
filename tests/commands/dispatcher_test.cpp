/*
 * Drives the command dispatcher, its reply objects and the worker pool without a window or a real
 * document. A fixture registers small commands that answer, throw or block; a request built from a
 * name and JSON text goes through dispatch, and the answer lands in a log the test reads.
 * Synchronous commands run inside dispatch, while asynchronous ones parse their arguments there
 * and hand a job to the pool. The blocking jobs share one promise with the fixture, so it must be
 * fulfilled before the pool is shut down. The last tests use replies and pools directly, without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "commands/answers.h"
#include "commands/command_error.h"
#include "commands/registry.h"
#include "pdf_engine/core/engine_error.h"
#include "support/commands.h"

namespace rz::commands {
namespace {

using rz::test::AnswerLog;
using rz::test::recording_reply;
using namespace std::chrono_literals;

// A table of test commands over a pool of their own.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.add_sync("sync_echo", [](Args& a) { return answer_text(a.text("text")); });
    registry_.add_sync("sync_command_error", [](Args&) -> std::string { throw CommandError("plain words"); });
    // EngineError, CommandError and other exceptions get separate commands because each is worded
    // differently in the answer: the engine's message gains "Invalid operation: ", a CommandError
    // stays as written, and a runtime_error gains "Command failed: ".
    registry_.add_sync("sync_engine_error", [](Args&) -> std::string {
      throw rz::engine::EngineError::invalid("Page 9 out of range (1..=2)");
    });
    registry_.add_sync("sync_throws", [](Args&) -> std::string { throw std::runtime_error("surprise"); });
    // Arguments are read in the outer function, during dispatch, and captured by value, since Args
    // is only a reference there and the job runs later on another thread. Bad arguments therefore
    // fail before a job exists.
    registry_.add_async("async_sum", [](Args& a) -> Job {
      auto numbers = a.u32_list("numbers");
      const float scale = a.f32("scale");
      return [numbers, scale] {
        std::uint64_t sum = 0;
        for (auto n : numbers) sum += n;
        // The sum is scaled as a float and then truncated: [1,2,300] with scale 10 gives 303 * 10
        // = 3030.
        return answer_u64(static_cast<std::uint64_t>(static_cast<float>(sum) * scale));
      };
    });
    registry_.add_async("async_engine_error", [](Args&) -> Job {
      return []() -> std::string {
        throw rz::engine::EngineError::invalid("At least one PDF is required to merge");
      };
    });
    registry_.add_async("async_throws", [](Args&) -> Job {
      return []() -> std::string { throw std::runtime_error("the job broke"); };
    });
    // An int is not a std::exception and has no what(), so this reaches the handler that must
    // answer without a message.
    registry_.add_async("async_throws_int", [](Args&) -> Job { return []() -> std::string { throw 42; }; });
    // Appends one byte, so the answer shows that the command could change the buffer it was given
    // and that "extra" was read alongside it.
    registry_.add_sync("sync_bytes", [](Args& a) {
      Bytes pdf = a.bytes("pdf");
      pdf.push_back(static_cast<std::uint8_t>(a.u32("extra")));
      return answer_bytes_with_count(std::move(pdf), 1);
    });
    registry_.add_async("async_bytes", [](Args& a) -> Job {
      // Holding the bytes through a shared_ptr keeps the lambda copyable and lets its const call
      // operator move them out. The job can hand them over only once.
      auto pdf = std::make_shared<Bytes>(a.bytes("pdf"));
      return [pdf] { return answer_bytes(std::move(*pdf)); };
    });
    // Blocks its pool thread until the test fulfils release_promise_. The job uses the fixture
    // through this, so it must end before the fixture is destroyed.
    registry_.add_async("async_wait", [this](Args&) -> Job {
      return [this] {
        // Counted before the wait, so a test that sees the number knows the job already holds a
        // thread.
        started_.fetch_add(1);
        release_.wait();
        return answer_null();
      };
    });
  }

  // Release comes before shutdown, because shutdown waits for running jobs and a blocked one would
  // hang it. A test that already released makes set_value throw future_error, which is expected
  // here and swallowed.
  void TearDown() override {
    try {
      release_promise_.set_value();  // never leave a waiting job behind
    } catch (const std::future_error&) {
    }
    pool_.shutdown();
  }

  // Expects dispatch to return true, which means the name was known, not that the command
  // succeeded: bad arguments are also answered through the log. The log is shared with the reply,
  // so an answer may arrive after the request here is gone.
  std::shared_ptr<AnswerLog> send(const std::string& name, const std::string& json) {
    auto log = std::make_shared<AnswerLog>();
    CommandRequest request{name, json, recording_reply(log)};
    EXPECT_TRUE(dispatch(registry_, request, pool_)) << name;
    return log;
  }

  // Sends, waits for the answer and checks it came once.
  std::pair<bool, std::string> call(const std::string& name, const std::string& json) {
    auto log = send(name, json);
    EXPECT_TRUE(log->wait(30s)) << name;
    return {log->ok(), log->text()};
  }

  Registry registry_;
  // Destroyed after the promise, future and counter below it, which waiting jobs use. TearDown
  // therefore has to end the jobs explicitly instead of leaving that to the destructor.
  BlockingPool pool_;
  std::promise<void> release_promise_;
  // Must be declared after release_promise_, from which it is initialised. It is a shared_future
  // so that several jobs can wait on the same release.
  std::shared_future<void> release_ = release_promise_.get_future().share();
  std::atomic<int> started_{0};
};

TEST_F(DispatcherTest, NamesMatchExactly) {
  // Covers case changes, space on either side, the empty name and a name cut one letter short;
  // none may be folded or trimmed into a match.
  for (const char* name : {"Sync_echo", "sync_echo ", " sync_echo", "", "sync_ech", "SYNC_ECHO"}) {
    auto log = std::make_shared<AnswerLog>();
    CommandRequest request{name, R"({"text":"x"})", recording_reply(log)};
    EXPECT_FALSE(dispatch(registry_, request, pool_)) << name;
    // Left for the caller to answer with command_not_found_message().
    EXPECT_FALSE(request.reply.answered());
    // Read while the request is still alive: a reply destroyed unanswered rejects by itself, which
    // would add an answer at the end of the loop body.
    EXPECT_EQ(log->answers(), 0);
  }
  EXPECT_EQ(command_not_found_message("Create_Blank_Pdf"), "Command `Create_Blank_Pdf` not found");
  EXPECT_EQ(command_not_found_message("x "), "Command `x ` not found");
}

// A null value is a type error, not a missing key, while an array as the whole argument text has
// no keys and so reports the key as missing. Unknown keys such as "unused" are ignored.
TEST_F(DispatcherTest, SynchronousCommandsAnswerOnceOnEveryPath) {
  const struct {
    const char* name;
    const char* args;
    bool ok;
    const char* text;
  } cases[] = {
      {"sync_echo", R"({"text":"hi","unused":[1,2]})", true, R"("hi")"},
      {"sync_echo", "{}", false,
       "Invalid argument `text` for command `sync_echo`: command `sync_echo` is missing required key `text`"},
      {"sync_echo", R"({"text":null})", false,
       "Invalid argument `text` for command `sync_echo`: invalid type: null, expected a string"},
      {"sync_echo", R"({"text":5})", false,
       "Invalid argument `text` for command `sync_echo`: invalid type: integer `5`, expected a string"},
      {"sync_echo", "[1]", false,
       "Invalid argument `text` for command `sync_echo`: command `sync_echo` is missing required key `text`"},
      {"sync_command_error", "{}", false, "plain words"},
      {"sync_engine_error", "{}", false, "Invalid operation: Page 9 out of range (1..=2)"},
      {"sync_throws", "{}", false, "Command failed: surprise"},
  };
  for (const auto& c : cases) {
    auto log = send(c.name, c.args);
    // Answered before the dispatcher returned.
    ASSERT_EQ(log->answers(), 1) << c.name << " " << c.args;
    EXPECT_EQ(log->ok(), c.ok) << c.name << " " << c.args;
    EXPECT_EQ(log->text(), c.text);
  }
}

TEST_F(DispatcherTest, MalformedArgumentTextIsRefusedNamingTheCommand) {
  auto log = send("sync_echo", "{\"text\":");
  ASSERT_EQ(log->answers(), 1);
  EXPECT_FALSE(log->ok());
  // rfind with position 0 is a starts-with test. The parser's own detail after the prefix is left
  // open.
  EXPECT_EQ(log->text().rfind("Invalid arguments for command `sync_echo`: ", 0), 0u) << log->text();
}

// Number checks are strict: 2.0 is refused although it is whole, and 4294967296 is 2^32, one above
// the largest u32. Exceptions from a job are prefixed "Background task error: ", except an
// EngineError, which reads the same as from a synchronous command.
TEST_F(DispatcherTest, AsynchronousCommandsAnswerOnceOnEveryPath) {
  const struct {
    const char* name;
    const char* args;
    bool ok;
    const char* text;
  } cases[] = {
      {"async_sum", R"({"numbers":[1,2,300],"scale":10})", true, "3030"},
      {"async_sum", R"({"numbers":[],"scale":0.5})", true, "0"},
      {"async_sum", R"({"scale":1})", false,
       "Invalid argument `numbers` for command `async_sum`: command `async_sum` is missing required key "
       "`numbers`"},
      {"async_sum", R"({"numbers":[2.0],"scale":1})", false,
       "Invalid argument `numbers` for command `async_sum`: invalid type: floating point `2.0`, expected "
       "u32"},
      {"async_sum", R"({"numbers":[-1],"scale":1})", false,
       "Invalid argument `numbers` for command `async_sum`: invalid value: integer `-1`, expected u32"},
      {"async_sum", R"({"numbers":[4294967296],"scale":1})", false,
       "Invalid argument `numbers` for command `async_sum`: invalid value: integer `4294967296`, expected "
       "u32"},
      {"async_sum", R"({"numbers":[1],"scale":"10"})", false,
       R"(Invalid argument `scale` for command `async_sum`: invalid type: string "10", expected f32)"},
      {"async_engine_error", "{}", false, "Invalid operation: At least one PDF is required to merge"},
      {"async_throws", "{}", false, "Background task error: the job broke"},
      {"async_throws_int", "{}", false, "Background task error: the job failed without a message"},
  };
  std::vector<std::shared_ptr<AnswerLog>> logs;
  // All requests are sent before the first wait, so the jobs may overlap and each answer must
  // still reach its own log.
  for (const auto& c : cases) logs.push_back(send(c.name, c.args));
  for (std::size_t i = 0; i < logs.size(); ++i) {
    ASSERT_TRUE(logs[i]->wait(30s)) << cases[i].name;
    EXPECT_EQ(logs[i]->ok(), cases[i].ok) << cases[i].name << " " << cases[i].args;
    EXPECT_EQ(logs[i]->text(), cases[i].text);
  }
  pool_.shutdown();  // every task has ended: no second answer can still come
  for (const auto& log : logs) EXPECT_EQ(log->answers(), 1);
}

TEST_F(DispatcherTest, AThrowingJobLeavesThePoolServing) {
  EXPECT_EQ(call("async_throws", "{}"),
            std::make_pair(false, std::string("Background task error: the job broke")));
  EXPECT_EQ(call("async_sum", R"({"numbers":[5],"scale":1})"), std::make_pair(true, std::string("5")));
  EXPECT_EQ(call("sync_echo", R"({"text":"still here"})"),
            std::make_pair(true, std::string("\"still here\"")));
}

TEST_F(DispatcherTest, AsynchronousAnswersComeAfterTheDispatcherReturned) {
  auto log = send("async_wait", "{}");
  // Holds whether or not the job has started, since it cannot answer before the promise is set.
  EXPECT_EQ(log->answers(), 0);
  release_promise_.set_value();
  ASSERT_TRUE(log->wait(30s));
  EXPECT_TRUE(log->ok());
  EXPECT_EQ(log->text(), "null");
}

TEST_F(DispatcherTest, LongJobsDoNotStarveAShortCommand) {
  // The test waits until started_ reaches 2 before sending the short command; otherwise that
  // command could slip in ahead of a long job and prove nothing.
  auto first = send("async_wait", "{}");
  auto second = send("async_wait", "{}");
  while (started_.load() < 2) std::this_thread::sleep_for(1ms);
  // Both long jobs hold their threads; the short one still gets through.
  auto quick = send("async_sum", R"({"numbers":[7],"scale":1})");
  EXPECT_TRUE(quick->wait(30s));
  EXPECT_EQ(quick->text(), "7");
  EXPECT_EQ(first->answers(), 0);
  EXPECT_EQ(second->answers(), 0);
  release_promise_.set_value();
  EXPECT_TRUE(first->wait(30s));
  EXPECT_TRUE(second->wait(30s));
}

// A sink like the window's: byte buffers beside the JSON.
struct BufferLog {
  // Fulfilled by BufferSink::finish. A promise accepts a single value, so each log can take one
  // answer.
  std::promise<void> done;
  bool ok = false;
  std::string text;
  std::vector<Bytes> buffers;
};
// Keeps only a reference to its log, so the log must outlive the reply that owns the sink. The
// tests declare the log before the request for that reason.
class BufferSink : public ReplySink {
 public:
  explicit BufferSink(BufferLog& log) : log_(log) {}
  bool takes_buffers() const override { return true; }
  void resolve(std::string json) override { finish(true, std::move(json), {}); }
  void reject(std::string message) override { finish(false, std::move(message), {}); }
  void resolve_with_buffers(std::string json, std::vector<Bytes> buffers) override {
    finish(true, std::move(json), std::move(buffers));
  }

 private:
  void finish(bool ok, std::string text, std::vector<Bytes> buffers) {
    log_.ok = ok;
    log_.text = std::move(text);
    log_.buffers = std::move(buffers);
    // Comes last: once the future is ready the test thread reads the other fields, so they must be
    // complete by then.
    log_.done.set_value();
  }
  BufferLog& log_;
};

TEST_F(DispatcherTest, BuffersBesideTheJsonReachTheCommandAndComeBackBesideIt) {
  for (const char* name : {"sync_bytes", "async_bytes"}) {
    BufferLog log;
    Bytes pdf(3 << 20, 0x25);
    // Taken before the buffer is moved away. A moved vector keeps its allocation, so finding the
    // same address in the answer proves no copy was made.
    const std::uint8_t* data = pdf.data();
    // The object with the "$rovozirovBytes" key stands for a byte buffer; its number is the index
    // into request.buffers, here 0 for the single one.
    CommandRequest request{name, R"({"pdf":{"$rovozirovBytes":0},"extra":9})",
                           CommandReply(std::make_unique<BufferSink>(log))};
    request.buffers.emplace();
    request.buffers->push_back(std::move(pdf));
    ASSERT_TRUE(dispatch(registry_, request, pool_));
    ASSERT_EQ(log.done.get_future().wait_for(30s), std::future_status::ready) << name;
    EXPECT_TRUE(log.ok) << log.text;
    ASSERT_EQ(log.buffers.size(), 1u);
    if (std::string(name) == "sync_bytes") {
      EXPECT_EQ(log.text, R"([{"$rovozirovBytes":0},1])");
      // 3 << 20 is 3145728 bytes, plus the one byte the command appended. That append may
      // reallocate, so the address is compared only for async_bytes.
      EXPECT_EQ(log.buffers[0].size(), (3u << 20) + 1);
      EXPECT_EQ(log.buffers[0].back(), 9);
    } else {
      // The document was handed through, never copied.
      EXPECT_EQ(log.text, R"({"$rovozirovBytes":0})");
      EXPECT_EQ(log.buffers[0].data(), data);
    }
  }
  // A malformed message is refused by the command's name, on both paths.
  for (const char* name : {"sync_bytes", "async_bytes"}) {
    BufferLog log;
    CommandRequest request{name, R"({"pdf":{"$rovozirovBytes":1}})", CommandReply(std::make_unique<BufferSink>(log))};
    // Creates one buffer, so only index 0 is valid and the 1 in the arguments is just past the
    // end.
    request.buffers.emplace(1);
    ASSERT_TRUE(dispatch(registry_, request, pool_));
    ASSERT_EQ(log.done.get_future().wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(log.ok);
    EXPECT_EQ(log.text, "Invalid arguments for command `" + std::string(name) +
                            "`: the arguments name byte buffer 1, but only 1 came with the call");
  }
}

TEST(CommandReplyTest, ByteAnswersAreWrittenAsByteValuesForPlainJsonCallers) {
  auto log = std::make_shared<AnswerLog>();
  // The values sit where the decimal length changes, 9 to 10 and 99 to 100, and at both ends of
  // the byte range.
  recording_reply(log).resolve(answer_bytes_with_count(Bytes{0, 9, 10, 99, 100, 255}, 4));
  EXPECT_EQ(log->text(), "[[0,9,10,99,100,255],4]");
  auto empty = std::make_shared<AnswerLog>();
  recording_reply(empty).resolve(answer_bytes({}));
  EXPECT_EQ(empty->text(), "[]");
  // A sink that takes buffers gets answers without any the plain way.
  BufferLog text;
  CommandReply(std::make_unique<BufferSink>(text)).resolve(answer_text("x"));
  EXPECT_EQ(text.text, R"("x")");
  EXPECT_TRUE(text.buffers.empty());
}

TEST(CommandReplyTest, AReplyDroppedUnansweredRejectsOnce) {
  auto log = std::make_shared<AnswerLog>();
  { CommandReply reply = recording_reply(log); }
  EXPECT_EQ(log->answers(), 1);
  EXPECT_FALSE(log->ok());
  EXPECT_EQ(log->text(), "The command was dropped without an answer");

  auto moved = std::make_shared<AnswerLog>();
  {
    CommandReply a = recording_reply(moved);
    // After the move only b may answer. If the emptied a still rejected on destruction, answers()
    // would be 2.
    CommandReply b = std::move(a);
    b.resolve("1");
    b.reject("late");  // ignored: already answered
  }
  EXPECT_EQ(moved->answers(), 1);
  EXPECT_TRUE(moved->ok());
}

TEST(CommandReplyTest, AnAsynchronousRequestThePoolNeverRunsIsStillAnswered) {
  Registry registry;
  registry.add_async("async_any", [](Args&) -> Job { return [] { return answer_null(); }; });
  BlockingPool pool;
  pool.shutdown();
  auto log = std::make_shared<AnswerLog>();
  CommandRequest request{"async_any", "{}", recording_reply(log)};
  // Dispatch still returns true because the name is known. The refusal by the closed pool arrives
  // as a rejection, already in the log when dispatch returns, so no wait is needed.
  EXPECT_TRUE(dispatch(registry, request, pool));
  EXPECT_EQ(log->answers(), 1);
  EXPECT_FALSE(log->ok());
  EXPECT_EQ(log->text().rfind("Background task error: ", 0), 0u) << log->text();
}

TEST(BlockingPoolTest, GrowsForConcurrentWorkAndIdleThreadsExit) {
  BlockingPool pool({.max_threads = 8, .idle_timeout = 50ms});
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> running{0};
  for (int i = 0; i < 4; ++i) {
    // A result of 0 means the pool accepted the task. The gate is copied into each task, while
    // running is captured by reference and must outlive them.
    ASSERT_EQ(pool.submit([&, gate] {
      running.fetch_add(1);
      gate.wait();
    }),
              0);
  }
  while (running.load() < 4) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(pool.thread_count(), 4u);
  release.set_value();
  // Polls for up to 2000 * 5 ms = 10 s, well beyond the 50 ms idle timeout, so a slow machine does
  // not fail the test.
  for (int i = 0; i < 2000 && pool.thread_count() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(pool.thread_count(), 0u);
  // Work submitted after every thread left still runs.
  std::promise<int> done;
  pool.submit([&] { done.set_value(5); });
  EXPECT_EQ(done.get_future().get(), 5);
}

TEST(BlockingPoolTest, WorkBeyondTheCapWaitsForAFreeThread) {
  BlockingPool pool({.max_threads = 1});
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> done{0};
  pool.submit([&, gate] {
    gate.wait();
    done.fetch_add(1);
  });
  pool.submit([&] { done.fetch_add(1); });
  // Gives a pool that ignored its cap time to start a second thread and run the ungated task,
  // which would make done 1.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(done.load(), 0);
  EXPECT_EQ(pool.thread_count(), 1u);
  release.set_value();
  // Shutdown also runs work still queued, so both tasks have counted when it returns.
  pool.shutdown();
  EXPECT_EQ(done.load(), 2);
}

}  // namespace
}  // namespace rz::commands
