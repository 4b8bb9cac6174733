#pragma once
// A 128-bit digest of a byte buffer, fast enough to take of a whole document
// on every command (memory speed), and taken in steps: the digest of every
// prefix along the way can be read off without ending the stream. The two
// halves of the bridge use it to tell that a buffer is still, byte for byte,
// one they both know; which buffer that is they tell by other means, so it
// only has to catch a buffer that changed, not one made to collide.
// Header-only: both the window and the web process extension use it.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rz::app {

struct Digest {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};

class BufferDigest {
 public:
  void update(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    total_ += size;
    if (pending_size_ > 0) {
      const std::size_t take = size < kStripe - pending_size_ ? size : kStripe - pending_size_;
      std::memcpy(pending_ + pending_size_, data, take);
      pending_size_ += take;
      data += take;
      size -= take;
      if (pending_size_ < kStripe) return;
      stripe(pending_);
      pending_size_ = 0;
    }
    for (; size >= kStripe; data += kStripe, size -= kStripe) stripe(data);
    std::memcpy(pending_, data, size);
    pending_size_ = size;
  }

  // The digest of everything given so far; the stream may go on after it.
  Digest value() const {
    std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    if (pending_size_ > 0) {
      std::uint8_t last[kStripe] = {};
      std::memcpy(last, pending_, pending_size_);
      mix(lanes, last);
    }
    const std::uint64_t a = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
    const std::uint64_t b = rotl(lanes[0], 29) ^ (lanes[1] * kPrime3) ^ rotl(lanes[2], 43) ^ (lanes[3] * kPrime5);
    return {avalanche(a ^ (total_ * kPrime1)), avalanche(b + total_ + kPrime4)};
  }

  static Digest of(const std::uint8_t* data, std::size_t size) {
    BufferDigest digest;
    digest.update(data, size);
    return digest.value();
  }

 private:
  static constexpr std::size_t kStripe = 32;
  static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
  static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
  static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
  static constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
  static constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

  static std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  static std::uint64_t avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
  }
  static void mix(std::uint64_t* lanes, const std::uint8_t* data) {
    for (int i = 0; i < 4; ++i) {
      std::uint64_t word;
      std::memcpy(&word, data + 8 * i, 8);
      lanes[i] = rotl(lanes[i] + word * kPrime2, 31) * kPrime1;
    }
  }
  void stripe(const std::uint8_t* data) { mix(lanes_, data); }

  std::uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  std::uint8_t pending_[kStripe] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace rz::app
