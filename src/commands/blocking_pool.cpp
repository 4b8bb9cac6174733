#include "commands/blocking_pool.h"

#include <cerrno>

#include "platform/threads.h"

namespace rz::commands {

BlockingPool::BlockingPool(Options options) : options_(options) {}

BlockingPool::~BlockingPool() {
  shutdown();
}

int BlockingPool::submit(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (stopping_) return ESHUTDOWN;
  queue_.push_back(std::move(work));
  // Idle threads each take one piece of queued work; anything beyond them
  // gets a thread of its own.
  if (queue_.size() > idle_ && threads_ < options_.max_threads) {
    ++threads_;
    const int rc = platform::start_detached_thread(options_.stack_size, [this] { worker(); });
    if (rc != 0) {
      --threads_;
      if (threads_ == 0) {
        // Nobody will ever run it.
        auto dropped = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        return rc;
      }
    }
  }
  work_ready_.notify_one();
  return 0;
}

void BlockingPool::worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !stopping_) {
      ++idle_;
      const bool woken =
          work_ready_.wait_for(lock, options_.idle_timeout, [this] { return !queue_.empty() || stopping_; });
      --idle_;
      if (!woken) break;  // idle long enough
    }
    if (queue_.empty()) break;  // stopping, nothing left
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      work();
    } catch (...) {
      // Work answers its own failures; this only keeps the thread alive.
    }
    work = nullptr;  // release what the work held before taking the lock again
    lock.lock();
  }
  --threads_;
  thread_exited_.notify_all();
}

void BlockingPool::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  work_ready_.notify_all();
  thread_exited_.wait(lock, [this] { return threads_ == 0; });
  queue_.clear();
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

BlockingPool& blocking_pool() {
  static BlockingPool* const pool = new BlockingPool();
  return *pool;
}

}  // namespace rz::commands
