// The window's store of answered documents and the digest both halves of the
// bridge check them by: a token gives back its own bytes or nothing.
#include <gtest/gtest.h>

#include <numeric>

#include "app/buffer_digest.h"
#include "app/held_buffers.h"

namespace {

using rz::Bytes;
using rz::app::BufferDigest;
using rz::app::Digest;
using rz::app::HeldBuffers;

// Repeatable pseudo-random bytes: the same size and seed give the same content, so a digest can be
// taken again later. The + 1 keeps the starting state from being zero when the seed is 0, as it is
// for the first buffer of each case below.
Bytes document(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

Digest digest_of(const Bytes& bytes) { return BufferDigest::of(bytes.data(), bytes.size()); }

TEST(BufferDigest, TakenInAnyStepsItIsTheDigestOfTheWholeAndOfEachPrefix) {
  const Bytes bytes = document(1000, 1);
  // The steps lie on and around 32, and most do not divide 1000: step 7 ends with a piece of 6
  // bytes, step 33 with one of 10. Reading value() after each piece also demands that it leaves
  // the digest fit for further updates.
  for (const std::size_t step : {1u, 7u, 31u, 32u, 33u, 500u}) {
    BufferDigest digest;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
      const std::size_t size = std::min(step, bytes.size() - at);
      digest.update(bytes.data() + at, size);
      ASSERT_EQ(digest.value(), BufferDigest::of(bytes.data(), at + size)) << "step " << step << " at " << at;
    }
  }
}

TEST(BufferDigest, AnyChangedByteOrLengthChangesIt) {
  const Bytes bytes = document(4096, 2);
  const Digest whole = digest_of(bytes);
  for (const std::size_t at : {0u, 1u, 31u, 32u, 2047u, 4064u, 4095u}) {
    Bytes changed = bytes;
    changed[at] ^= 1;
    EXPECT_NE(digest_of(changed), whole) << at;
  }
  Bytes longer = bytes;
  longer.push_back(0);
  EXPECT_NE(digest_of(longer), whole);
  // Zero bytes after the end are no padding: a shorter buffer differs too.
  EXPECT_NE(BufferDigest::of(longer.data(), longer.size() - 1), digest_of(longer));
  // The pointer stands at the zero byte pushed above, so this sets an empty input against a single
  // zero byte.
  EXPECT_NE(BufferDigest::of(nullptr, 0), BufferDigest::of(longer.data() + bytes.size(), 1));
}

TEST(HeldBuffers, ATokenGivesBackItsOwnBytesOnceAndOnlyWithTheirSizeAndDigest) {
  HeldBuffers held(3, 1 << 20);
  const Bytes one = document(1000, 3), two = document(1000, 4);
  const auto first = held.keep(one, digest_of(one));
  const auto second = held.keep(two, digest_of(two));
  ASSERT_NE(first, 0u);
  ASSERT_NE(first, second);

  // Another document's digest or another size: nothing, and the entry goes.
  EXPECT_FALSE(held.take(first, one.size(), digest_of(two)));
  EXPECT_FALSE(held.take(first, one.size(), digest_of(one)));
  EXPECT_FALSE(held.take(second, two.size() - 1, digest_of(two)));
  EXPECT_EQ(held.count(), 0u);

  const auto third = held.keep(two, digest_of(two));
  const auto taken = held.take(third, two.size(), digest_of(two));
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, two);
  EXPECT_FALSE(held.take(third, two.size(), digest_of(two)));  // handed to one command only
  EXPECT_FALSE(held.take(12345, two.size(), digest_of(two)));
}

TEST(HeldBuffers, KeepsOnlyTheLatestWithinItsCountAndSize) {
  struct Case {
    const char* what;
    std::size_t max_count, max_bytes;
    std::vector<std::size_t> sizes;
    std::vector<bool> still_held;
  };
  // With a limit of 250 bytes, three buffers of 100 make 300, so the oldest goes and 200 remain. A
  // buffer of 300 exceeds the limit by itself and is not held, yet the 100 after it is.
  const std::vector<Case> cases = {
      {"count", 2, 1 << 20, {100, 100, 100}, {false, true, true}},
      {"bytes", 5, 250, {100, 100, 100}, {false, true, true}},
      {"one over the size is not kept", 5, 250, {300, 100}, {false, true}},
  };
  for (const Case& c : cases) {
    HeldBuffers held(c.max_count, c.max_bytes);
    std::vector<std::pair<std::uint64_t, Bytes>> kept;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      Bytes bytes = document(c.sizes[i], static_cast<std::uint8_t>(i));
      kept.emplace_back(held.keep(bytes, digest_of(bytes)), bytes);
    }
    // Taking starts only after the last keep, because a take removes its entry and would make room
    // that changes which buffers are pushed out.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const auto& [token, bytes] = kept[i];
      EXPECT_EQ(held.take(token, bytes.size(), digest_of(bytes)).has_value(), c.still_held[i]) << c.what << " " << i;
    }
  }
}

}  // namespace
