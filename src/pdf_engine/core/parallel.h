#pragma once
// Independent pieces of one job (worksheets, members to compress, page
// contents to read) done on several threads: many large pieces take a
// fraction of the time, and a small job stays on the calling thread.

#include <cstddef>
#include <functional>

namespace rz::engine {

// Calls `work(i)` for every i below `count`, on up to 8 threads (the calling
// one included). The first exception thrown is rethrown once all have ended.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace rz::engine
