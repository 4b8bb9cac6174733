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

  // Whole groups of four symbols give three bytes each; the last group may be
  // two or three symbols (one or two bytes). Every symbol was checked above.
  const std::size_t groups = symbols / 4;
  Bytes out(groups * 3 + (remainder == 0 ? 0 : remainder - 1));
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* o = out.data();
  for (std::size_t g = 0; g < groups; ++g, in += 4, o += 3) {
    const std::uint32_t v = std::uint32_t{kTable[in[0]]} << 18 | std::uint32_t{kTable[in[1]]} << 12 |
                            std::uint32_t{kTable[in[2]]} << 6 | kTable[in[3]];
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }
  if (remainder != 0) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < remainder; ++i) v = v << 6 | kTable[in[i]];
    // The unused low bits of the last symbol must be zero (canonical encoding).
    const std::uint32_t unused_bits = remainder == 2 ? 4 : 2;
    if ((v & ((1u << unused_bits) - 1)) != 0) {
      fail(symbol_message("Invalid last symbol ", static_cast<unsigned char>(text[symbols - 1]), symbols - 1));
    }
    v >>= unused_bits;
    if (remainder == 3) *o++ = static_cast<std::uint8_t>(v >> 8);
    *o = static_cast<std::uint8_t>(v);
  }
  return out;
}

Bytes decode_data_url(std::string_view data_url) {
  const auto comma = data_url.find(',');
  return base64_decode(comma == std::string_view::npos ? data_url : data_url.substr(comma + 1));
}

}  // namespace rz::engine
