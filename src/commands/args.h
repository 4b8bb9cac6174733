#pragma once
// A command's arguments: the JSON object of camelCase keys the page sent,
// decoded one key at a time into the types the command body takes.
//
// Every failure throws ArgumentError with a text that names the key and the
// command, then says what was wrong ("... missing required key ...", or the
// reader's "invalid type: ..., expected ..."). Commands read their arguments
// before touching any file, so a refused call changes nothing.
//
// Large values (byte buffers, texts) are moved out of the parsed arguments,
// not copied: read each key once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.h"
#include "commands/command_error.h"
#include "payload/bytes.h"
#include "payload/json/value.h"
#include "payload/read/read_error.h"

namespace rz::commands {

class Args {
 public:
  // Parses `json`. Text that is not a JSON object gives no keys, so every
  // required argument is then missing. With `buffers` (byte buffers that came
  // beside the JSON) each placeholder {"$rovozirovBytes":i} in the JSON takes
  // buffer i, moved in; a placeholder without its buffer, a buffer named
  // twice or a buffer named by none refuses the whole call.
  Args(std::string command, std::string_view json, std::vector<Bytes>* buffers = nullptr);

  const std::string& command() const { return command_; }

  std::string text(std::string_view key);
  // None when the key is missing or null.
  std::optional<std::string> optional_text(std::string_view key);
  std::vector<std::string> texts(std::string_view key);
  // An array of integers 0..255, or a buffer that came beside the JSON.
  Bytes bytes(std::string_view key);
  std::uint32_t u32(std::string_view key);
  std::optional<std::uint32_t> optional_u32(std::string_view key);
  std::vector<std::uint32_t> u32_list(std::string_view key);
  std::uint64_t u64(std::string_view key);
  std::int64_t i64(std::string_view key);
  // Any number, rounded to the nearest float.
  float f32(std::string_view key);
  std::optional<float> optional_f32(std::string_view key);
  bool boolean(std::string_view key);

  // Any reader of the payload layer, e.g. args.read("options", read_watermark_options).
  template <class Reader>
  auto read(std::string_view key, Reader&& reader) {
    const payload::JsonValue& value = require(key);
    try {
      return reader(payload::JsonView(value));
    } catch (const payload::ReadError& e) {
      fail(key, e.what());
    }
  }

  // None when the key is missing or null; otherwise as read().
  template <class Reader>
  auto read_optional(std::string_view key, Reader&& reader)
      -> std::optional<std::decay_t<decltype(reader(std::declval<payload::JsonView>()))>> {
    const payload::JsonValue* value = find(key);
    if (!value || value->kind() == payload::JsonKind::Null) return std::nullopt;
    try {
      return reader(payload::JsonView(*value));
    } catch (const payload::ReadError& e) {
      fail(key, e.what());
    }
  }

 private:
  payload::JsonValue* find(std::string_view key);
  payload::JsonValue& require(std::string_view key);
  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;
  [[noreturn]] void malformed(std::string_view reason) const;
  void place_buffers(payload::JsonValue& value, std::vector<Bytes>& buffers, std::vector<bool>& placed);

  std::string command_;
  payload::JsonValue tree_;
};

// "Invalid argument `key` for command `name`: <reason>".
std::string invalid_argument_message(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace rz::commands
