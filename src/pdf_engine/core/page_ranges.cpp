/*
 * Turns a typed page selection into numbers by cutting it at commas, trimming each part and
 * reading it as one page or as a range split at its first hyphen. Every number is checked against
 * the page count before it is added, and the first bad part ends the parse with an exception, so
 * no partial list is returned. Lists that arrive as numbers are treated more leniently: those out
 * of bounds are dropped without an error.
 */
#include "pdf_engine/core/page_ranges.h"

#include <optional>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

// An optional "+" and decimal digits whose value fits 32 bits.
std::optional<std::uint32_t> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so `value` is at most 4294967295 before the next multiplication
    // and the 64-bit sum cannot overflow, however long the input.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

[[noreturn]] void invalid_number(std::string_view shown) {
  throw EngineError::invalid("Invalid page number: '" + std::string(shown) + "'");
}

}  // namespace

std::vector<std::uint32_t> parse_page_ranges(std::string_view text, std::uint32_t page_count) {
  std::vector<std::uint32_t> pages;
  const std::string count = std::to_string(page_count);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part =
        trim_unicode_white_space(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    // Empty parts are skipped, so "1,,3," gives 1 and 3; a text of commas alone reaches the error
    // at the end.
    if (!part.empty()) {
      const std::size_t hyphen = part.find('-');
      if (hyphen == std::string_view::npos) {
        const auto n = parse_number(part);
        if (!n) invalid_number(part);
        if (*n == 0 || *n > page_count) {
          throw EngineError::invalid("Page " + std::to_string(*n) + " out of bounds (1..=" + count + ")");
        }
        pages.push_back(*n);
      } else {
        const std::string_view before = part.substr(0, hyphen);
        // Later hyphens stay in this half, so "1-2-3" fails on "2-3".
        const std::string_view after = part.substr(hyphen + 1);
        const auto a = parse_number(trim_unicode_white_space(before));
        if (!a) invalid_number(before);
        const auto b = parse_number(trim_unicode_white_space(after));
        if (!b) invalid_number(after);
        if (*a == 0 || *a > *b || *b > page_count) {
          throw EngineError::invalid("Page range " + std::to_string(*a) + "-" + std::to_string(*b) +
                                     " out of bounds (1..=" + count + ")");
        }
        // The counter is 64 bits wide because a 32-bit one would wrap to 0 after a last page of
        // 4294967295 and never end the loop.
        for (std::uint64_t p = *a; p <= *b; ++p) pages.push_back(static_cast<std::uint32_t>(p));
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (pages.empty()) throw EngineError::invalid("No valid pages specified");
  return pages;
}

std::vector<std::uint32_t> filter_valid_page_numbers(const std::vector<std::uint32_t>& pages,
                                                     std::uint32_t page_count) {
  std::vector<std::uint32_t> result;
  for (const auto p : pages) {
    if (p >= 1 && p <= page_count) result.push_back(p);
  }
  return result;
}

}  // namespace rz::engine
