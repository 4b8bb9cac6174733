#pragma once
// Documents the window has answered to its page, kept for a while under a
// token so that the page can pass one back untouched without sending its
// bytes again (see bridge_protocol.h). A buffer handed to a command leaves
// the store: the command owns its bytes and may append to them; what it
// answers is kept in its place. Few and bounded: the latest answers only.
// Header-only, so the tests can hold it without a window.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "app/buffer_digest.h"
#include "payload/bytes.h"

namespace rz::app {

class HeldBuffers {
 public:
  HeldBuffers(std::size_t max_count, std::size_t max_bytes) : max_count_(max_count), max_bytes_(max_bytes) {}

  // Keeps `bytes`, whose digest is `digest`, under a new token, letting the
  // oldest go beyond the bounds. 0 (nothing kept) for a buffer over them.
  std::uint64_t keep(Bytes bytes, const Digest& digest) {
    if (bytes.size() > max_bytes_ || max_count_ == 0) return 0;
    std::lock_guard lock(mutex_);
    const std::uint64_t token = ++last_token_;
    total_ += bytes.size();
    entries_.push_back({token, digest, std::move(bytes)});
    while (entries_.size() > max_count_ || total_ > max_bytes_) drop_front();
    return token;
  }

  // The bytes of `token` taken out of the store, when it still holds them
  // and they are `size` bytes of digest `digest`; otherwise nothing (and a
  // mismatching entry goes too: it can never be asked for rightly again).
  std::optional<Bytes> take(std::uint64_t token, std::uint64_t size, const Digest& digest) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token != token) continue;
      Entry entry = std::move(*it);
      entries_.erase(it);
      total_ -= entry.bytes.size();
      if (entry.bytes.size() != size || !(entry.digest == digest)) return std::nullopt;
      return std::move(entry.bytes);
    }
    return std::nullopt;
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    std::uint64_t token;
    Digest digest;
    Bytes bytes;
  };

  void drop_front() {
    total_ -= entries_.front().bytes.size();
    entries_.pop_front();
  }

  const std::size_t max_count_;
  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  std::size_t total_ = 0;
  std::uint64_t last_token_ = 0;
};

}  // namespace rz::app
