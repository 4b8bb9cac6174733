#pragma once
// The JSON a command answers with, for each result type. Records have their
// own writers in the payload layer (write_pdf_info_result ...). Byte buffers
// stay bytes inside the Answer until it leaves (see answer.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.h"
#include "payload/bytes.h"

namespace rz::commands {

std::string answer_null();
std::string answer_bool(bool value);
std::string answer_u32(std::uint32_t value);
std::string answer_u64(std::uint64_t value);
std::string answer_text(std::string_view text);
std::string answer_texts(std::span<const std::string> texts);
// A byte buffer (an array of byte values in JSON); moved in, not copied.
Answer answer_bytes(Bytes bytes);
// [bytes, count]: a document and its page count.
Answer answer_bytes_with_count(Bytes bytes, std::uint32_t count);

}  // namespace rz::commands
