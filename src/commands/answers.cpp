/*
 * Turns plain results into the JSON text a command resolves with, while byte buffers are moved
 * into an Answer that keeps them apart from that text.
 */
#include "commands/answers.h"

#include "payload/json/writer.h"

namespace rz::commands {

using payload::JsonWriter;

std::string answer_null() {
  return "null";
}

std::string answer_bool(bool value) {
  return value ? "true" : "false";
}

std::string answer_u32(std::uint32_t value) {
  return answer_u64(value);
}

std::string answer_u64(std::uint64_t value) {
  JsonWriter out;
  out.u64(value);
  return out.take();
}

std::string answer_text(std::string_view text) {
  std::string out;
  payload::append_json_string(out, text);
  return out;
}

std::string answer_texts(std::span<const std::string> texts) {
  JsonWriter out;
  out.begin_array();
  for (const auto& text : texts) out.string(text);
  out.end_array();
  return out.take();
}

Answer answer_bytes(Bytes bytes) {
  Answer answer;
  answer.append_bytes(std::move(bytes));
  return answer;
}

Answer answer_bytes_with_count(Bytes bytes, std::uint32_t count) {
  // The count and closing bracket go into the piece after the buffer, so bytes 1, 2 with count 3
  // leave as [[1,2],3] in plain JSON.
  Answer answer("[");
  answer.append_bytes(std::move(bytes));
  answer.append_json("," + answer_u64(count) + "]");
  return answer;
}

}  // namespace rz::commands
