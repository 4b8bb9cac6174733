/*
 * Pins down which Base64 texts the decoder accepts and the exact message for the ones it refuses.
 * Decoded bytes and error messages both pass through decode_or_message as one string, so the cases
 * fit in plain tables.
 */
#include "pdf_engine/core/base64.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

// A leading "=" marks success, so an empty result reads "=" and cannot be taken for a message.
std::string decode_or_message(std::string_view text, bool data_url = false) {
  try {
    const Bytes bytes = data_url ? decode_data_url(text) : base64_decode(text);
    return "=" + std::string(bytes.begin(), bytes.end());
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Base64);
    return e.message();
  }
}

TEST(Base64Decode, DecodesCanonicalStandardBase64) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "="},      {"QUJD", "=ABC"},      {"QUI=", "=AB"},
      {"QQ==", "=A"}, {"QUJDRA==", "=ABCD"}, {"+/+/", "=\xfb\xff\xbf"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_or_message(c.in), c.out) << c.in;
}

// Leftover bits must be zero: "QR==" would give the same A as "QQ==", but R ends in 0001, so it is
// refused.
TEST(Base64Decode, RefusesEverythingElseWithTheDecoderMessages) {
  const struct {
    const char* in;
    const char* message;
  } cases[] = {
      {"QU,JD", "Invalid symbol 44, offset 2."},
      {"QUJD\n", "Invalid symbol 10, offset 4."},
      {" QUJD", "Invalid symbol 32, offset 0."},
      {"QU-_", "Invalid symbol 45, offset 2."},
      {"QQ=A", "Invalid symbol 61, offset 2."},  // a symbol after the padding
      {"QQ=!", "Invalid symbol 33, offset 3."},
      {"Q", "Invalid input length: 1"},
      {"QUJDQ", "Invalid input length: 5"},
      {"Q===", "Invalid input length: 1"},
      {"QQ", "Invalid padding"},
      {"QUI", "Invalid padding"},
      {"QQ=", "Invalid padding"},
      {"QUJD=", "Invalid padding"},
      {"QQ===", "Invalid padding"},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"QUJ=", "Invalid last symbol 74, offset 2."},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_or_message(c.in), c.message) << c.in;
}

TEST(Base64Decode, DataUrlsDropEverythingUpToTheFirstComma) {
  EXPECT_EQ(decode_or_message("data:image/png;base64,QUJD", true), "=ABC");
  EXPECT_EQ(decode_or_message("data:image/png;base64,", true), "=");
  EXPECT_EQ(decode_or_message("QUJD", true), "=ABC");
  // Only the first comma ends the prefix, and offsets count from the character after it.
  EXPECT_EQ(decode_or_message("x,QU,JD", true), "Invalid symbol 44, offset 2.");
}

}  // namespace
}  // namespace rz::engine
