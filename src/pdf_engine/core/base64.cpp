#include "pdf_engine/core/base64.h"

#include <array>
#include <string>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr auto kTable = make_table();

[[noreturn]] void fail(std::string message) { throw EngineError::base64(std::move(message)); }

std::string symbol_message(const char* what, unsigned char byte, std::size_t offset) {
  return std::string(what) + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

Bytes base64_decode(std::string_view text) {
  // Symbols end where padding starts; only "=" may follow the first "=".
  std::size_t symbols = 0;
  while (symbols < text.size() && text[symbols] != '=') {
    const auto byte = static_cast<unsigned char>(text[symbols]);
    if (kTable[byte] == kInvalid) fail(symbol_message("Invalid symbol ", byte, symbols));
    ++symbols;
  }
  for (std::size_t i = symbols; i < text.size(); ++i) {
    if (text[i] != '=') {
      const auto byte = static_cast<unsigned char>(text[i]);
      // A symbol after padding: the padding itself is what is out of place.
      if (kTable[byte] != kInvalid) fail(symbol_message("Invalid symbol ", '=', symbols));
      fail(symbol_message("Invalid symbol ", byte, i));
    }
  }
  const std::size_t remainder = symbols % 4;
  if (remainder == 1) fail("Invalid input length: " + std::to_string(symbols));
  const std::size_t padding = text.size() - symbols;
  const std::size_t expected_padding = remainder == 0 ? 0 : 4 - remainder;
  if (padding != expected_padding) fail("Invalid padding");

  Bytes out;
  out.reserve(symbols / 4 * 3 + 2);
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    accumulator = (accumulator << 6) | kTable[static_cast<unsigned char>(text[i])];
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(accumulator >> bits));
      accumulator &= (1u << bits) - 1;
    }
  }
  if (accumulator != 0) {
    // The unused low bits of the last symbol must be zero (canonical encoding).
    fail(symbol_message("Invalid last symbol ", static_cast<unsigned char>(text[symbols - 1]), symbols - 1));
  }
  return out;
}

Bytes decode_data_url(std::string_view data_url) {
  const auto comma = data_url.find(',');
  return base64_decode(comma == std::string_view::npos ? data_url : data_url.substr(comma + 1));
}

}  // namespace rz::engine
