#pragma once
// The JSON a command answers with, for each result type. Records have their
// own writers in the payload layer (write_pdf_info_result ...).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "payload/bytes.h"

namespace rz::commands {

std::string answer_null();
std::string answer_bool(bool value);
std::string answer_u32(std::uint32_t value);
std::string answer_u64(std::uint64_t value);
std::string answer_text(std::string_view text);
std::string answer_texts(std::span<const std::string> texts);
// An array of byte values.
std::string answer_bytes(std::span<const std::uint8_t> bytes);
// [[byte values], count]: a document and its page count.
std::string answer_bytes_with_count(std::span<const std::uint8_t> bytes, std::uint32_t count);

}  // namespace rz::commands
