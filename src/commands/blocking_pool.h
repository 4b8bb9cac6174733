#pragma once
// The pool that runs asynchronous commands. It starts a thread whenever work
// arrives and no thread is free (up to a cap), so a long OCR or conversion
// job never holds up a short command; threads idle for a while exit.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace rz::commands {

class BlockingPool {
 public:
  struct Options {
    std::size_t max_threads = 64;
    std::size_t stack_size = std::size_t{16} << 20;  // PDF parsing and OCR recurse deeply
    std::chrono::milliseconds idle_timeout{10000};
  };

  BlockingPool() : BlockingPool(Options{}) {}
  explicit BlockingPool(Options options);
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;
  // Finishes the queued work and waits for every thread (shutdown()).
  ~BlockingPool();

  // Runs `work` on a pool thread. Returns 0, or the errno value when no thread
  // exists and none could be started (then `work` is dropped unrun); also
  // after shutdown(), when it returns ESHUTDOWN. `work` must not throw.
  int submit(std::function<void()> work);

  // Stops taking work, lets the queued work finish and waits until every
  // thread has exited. Call it only when nothing can still be waiting for a
  // job that never ends.
  void shutdown();

  std::size_t thread_count() const;

 private:
  void worker();

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable thread_exited_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The process's pool. Never destroyed, so threads still running when the
// process ends touch no destroyed state.
BlockingPool& blocking_pool();

}  // namespace rz::commands
