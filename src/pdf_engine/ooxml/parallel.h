#pragma once
// Independent pieces of one export (worksheets, members to compress) done on
// several threads: a package of many large parts is built in a fraction of
// the time, and a small one stays on the calling thread.

#include <cstddef>
#include <functional>

namespace rz::engine::ooxml {

// Calls `work(i)` for every i below `count`, on up to 8 threads (the calling
// one included). The first exception thrown is rethrown once all have ended.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace rz::engine::ooxml
