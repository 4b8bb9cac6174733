/*
 * Parses a command's argument text into one JSON tree and hands out its values by key, each
 * checked for type as it is read. Buffers that travelled beside the text are put into the tree
 * during construction, so the getters find them as ordinary byte arrays. Faults of the text or its
 * buffers refuse the call as a whole, while a failing getter names its key.
 */
#include "commands/args.h"

#include "payload/json/parse.h"
#include "payload/read/values.h"

namespace rz::commands {

using payload::JsonKind;
using payload::JsonValue;
using payload::JsonView;

std::string invalid_argument_message(std::string_view command, std::string_view key,
                                     std::string_view reason) {
  return "Invalid argument `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

Args::Args(std::string command, std::string_view json, std::vector<Bytes>* buffers)
    : command_(std::move(command)) {
  // Empty text is no syntax error: tree_ stays default-constructed, so a command that reads no
  // arguments can be called without any text.
  if (!json.empty()) {
    try {
      tree_ = payload::parse_json(json);
    } catch (const payload::JsonSyntaxError& e) {
      malformed(e.what());
    }
  }
  // A null pointer leaves placeholder objects as they stand, whereas an empty vector still walks
  // the tree and refuses the first placeholder it meets.
  if (!buffers) return;
  std::vector<bool> placed(buffers->size(), false);
  place_buffers(tree_, *buffers, placed);
  // Only after the whole tree has been walked is an unmarked buffer known to be unnamed.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!placed[i]) malformed("byte buffer " + std::to_string(i) + " is not named in the arguments");
  }
}

void Args::malformed(std::string_view reason) const {
  throw ArgumentError("Invalid arguments for command `" + command_ + "`: " + std::string(reason));
}

// The parser has already bounded the depth, so this recursion is bounded too.
void Args::place_buffers(JsonValue& value, std::vector<Bytes>& buffers, std::vector<bool>& placed) {
  if (value.kind() == JsonKind::Array && !value.is_byte_array()) {
    for (JsonValue& item : value.items()) place_buffers(item, buffers, placed);
    return;
  }
  if (value.kind() != JsonKind::Object) return;
  const JsonValue* index = value.find(kByteBufferKey);
  if (!index) {
    for (auto& member : value.members()) place_buffers(member.value, buffers, placed);
    return;
  }
  // An object holding this key counts as a placeholder at whatever depth it sits, so a second
  // member or an index sent as text refuses the call.
  if (value.members().size() != 1 || index->kind() != JsonKind::Unsigned) {
    malformed("a byte buffer placeholder must be {\"" + std::string(kByteBufferKey) + "\":<index>} alone");
  }
  const std::uint64_t i = index->as_unsigned();
  // Must come before i is used on placed and buffers, which have the same size: with two buffers,
  // 0 and 1 pass and 2 is refused.
  if (i >= buffers.size()) {
    malformed("the arguments name byte buffer " + std::to_string(i) + ", but " +
              (buffers.empty() ? std::string("none") : "only " + std::to_string(buffers.size())) +
              " came with the call");
  }
  if (placed[i]) malformed("byte buffer " + std::to_string(i) + " is named twice");
  placed[i] = true;
  // Replacing the object destroys the member that index points to, which is why the number was
  // copied into i first.
  value = JsonValue::byte_array(std::move(buffers[i]));
}

JsonValue* Args::find(std::string_view key) {
  return tree_.find(key);
}

JsonValue& Args::require(std::string_view key) {
  JsonValue* value = find(key);
  // For a missing outputPath the full text is: Invalid argument `outputPath` for command
  // `merge_pdfs`: command `merge_pdfs` is missing required key `outputPath`.
  if (!value) fail(key, "command `" + command_ + "` is missing required key `" + std::string(key) + "`");
  return *value;
}

void Args::fail(std::string_view key, std::string_view reason) const {
  throw ArgumentError(invalid_argument_message(command_, key, reason));
}

std::string Args::text(std::string_view key) {
  JsonValue& value = require(key);
  if (value.kind() == JsonKind::String) return std::move(value.as_string());
  return read(key, payload::read_string);  // fails with the reader's text
}

std::optional<std::string> Args::optional_text(std::string_view key) {
  JsonValue* value = find(key);
  if (value && value->kind() == JsonKind::String) return std::move(value->as_string());
  return read_optional(key, payload::read_string);
}

std::vector<std::string> Args::texts(std::string_view key) {
  return read(key, payload::read_string_list);
}

Bytes Args::bytes(std::string_view key) {
  JsonValue& value = require(key);
  // Buffers set by place_buffers take this path too, since they are stored as byte arrays.
  if (value.kind() == JsonKind::Array && value.is_byte_array()) return std::move(value.byte_items());
  // An empty array, or one with an element that is no byte: read element by
  // element so the message names the first bad one.
  return read(key, [](JsonView v) { return payload::read_list(v, payload::read_u8); });
}

std::uint32_t Args::u32(std::string_view key) {
  return read(key, payload::read_u32);
}
std::optional<std::uint32_t> Args::optional_u32(std::string_view key) {
  return read_optional(key, payload::read_u32);
}
std::vector<std::uint32_t> Args::u32_list(std::string_view key) {
  return read(key, payload::read_u32_list);
}
std::uint64_t Args::u64(std::string_view key) {
  return read(key, payload::read_u64);
}
std::int64_t Args::i64(std::string_view key) {
  return read(key, payload::read_i64);
}
float Args::f32(std::string_view key) {
  return read(key, payload::read_f32);
}
std::optional<float> Args::optional_f32(std::string_view key) {
  return read_optional(key, payload::read_f32);
}
bool Args::boolean(std::string_view key) {
  return read(key, payload::read_bool);
}

}  // namespace rz::commands
