/*
 * Threads draw indices from one shared counter, so a slow item holds up only its own thread. Calls
 * to `work` can overlap and must tolerate that. After an exception, items already running still
 * finish.
 */
#include "pdf_engine/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rz::engine {

void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  constexpr std::size_t kMostThreads = 8;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first_error;
  std::mutex error_mutex;
  const auto run = [&] {
    for (std::size_t i; !failed && (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(error_mutex);
        if (!first_error) first_error = std::current_exception();
        failed = true;
      }
    }
  };
  const std::size_t threads =
      std::min({std::max<std::size_t>(1, std::thread::hardware_concurrency()), kMostThreads, count});
  {
    // Leaving this block joins the helpers, so `first_error` is read below without the lock and no
    // thread outlives the locals it refers to.
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
  }
  if (first_error) std::rethrow_exception(first_error);
}

}  // namespace rz::engine
