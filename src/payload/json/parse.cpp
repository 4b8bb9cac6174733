/*
 * Tries the quick parser first and, when that gives up, runs the whole text again through
 * nlohmann's event parser. TreeBuilder receives those events and keeps one frame for each open
 * container; a finished value goes through put into the innermost frame, or becomes the root when
 * none is open. A callback that returns false stops the parse, and the text left in error_ becomes
 * the exception's message.
 */
#include "payload/json/parse.h"

#include <nlohmann/json.hpp>
#include <string>

namespace rz::payload {
namespace {

// Builds the tree from parser events with an explicit stack, so deep nesting
// never recurses here; the depth cap keeps the tree's own destruction shallow.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return put(JsonValue()); }
  bool boolean(bool value) { return put(JsonValue::boolean(value)); }
  bool number_integer(json::number_integer_t value) { return put(JsonValue::signed_integer(value)); }
  // A value up to 255 in a still compact array goes straight into its byte buffer without a node.
  // Anything else, 256 for instance, takes the general way through put, which ends the compact
  // form.
  bool number_unsigned(json::number_unsigned_t value) {
    if (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.is_array && top.compact && value <= 0xFF) {
        top.bytes.push_back(static_cast<std::uint8_t>(value));
        return true;
      }
    }
    return put(JsonValue::unsigned_integer(value));
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return put(JsonValue::floating(value));
  }
  bool string(json::string_t& value) { return put(JsonValue::string(std::move(value))); }
  bool binary(json::binary_t&) { return put(JsonValue()); }  // never produced by JSON text

  bool start_object(std::size_t) { return open(false); }
  bool key(json::string_t& value) {
    // Held in the frame until the member's value is complete; nested containers have frames of
    // their own and cannot overwrite it.
    stack_.back().key = std::move(value);
    return true;
  }
  bool end_object() {
    JsonValue value = JsonValue::object(std::move(stack_.back().members));
    // The finished frame has to go before put runs, so that the value lands in the parent and not
    // in itself.
    stack_.pop_back();
    return put(std::move(value));
  }
  bool start_array(std::size_t) { return open(true); }
  bool end_array() {
    Frame& top = stack_.back();
    // compact is still true for an array with no elements, so the extra test sends the empty one
    // to general items.
    JsonValue value = top.compact && !top.bytes.empty() ? JsonValue::byte_array(std::move(top.bytes))
                                                        : JsonValue::array(std::move(top.items));
    stack_.pop_back();
    return put(std::move(value));
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    std::string text = error.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!text.empty() && text.front() == '[') {
      const auto end = text.find("] ");
      if (end != std::string::npos) text.erase(0, end + 2);
    }
    error_ = std::move(text);
    return false;
  }

  JsonValue take_root() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    bool is_array = false;
    bool compact = true;  // arrays: every element so far was an integer 0..255
    Bytes bytes;
    JsonArray items;
    JsonObject members;
    std::string key;
  };

  bool open(bool is_array) {
    // With 512 frames open the next container is refused. parse_error is not called in this case,
    // so the message is set here.
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    stack_.emplace_back();
    stack_.back().is_array = is_array;
    return true;
  }

  bool put(JsonValue value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& top = stack_.back();
    if (!top.is_array) {
      top.members.push_back(JsonMember{std::move(top.key), std::move(value)});
      return true;
    }
    // First element that is no byte: for [1, 2, "x"] the bytes 1 and 2 are turned into nodes, in
    // order, before "x" is appended.
    if (top.compact) {
      top.compact = false;
      top.items.reserve(top.bytes.size() + 1);
      for (const auto b : top.bytes) top.items.push_back(JsonValue::unsigned_integer(b));
      Bytes().swap(top.bytes);
    }
    top.items.push_back(std::move(value));
    return true;
  }

  std::vector<Frame> stack_;
  JsonValue root_;
  std::string error_;
};

}  // namespace

JsonValue parse_json(std::string_view text) {
  if (auto quick = parse_json_fast(text)) return std::move(*quick);
  return parse_json_events(text);
}

JsonValue parse_json_events(std::string_view text) {
  TreeBuilder builder;
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  if (!ok) throw JsonSyntaxError(builder.error().empty() ? "invalid JSON" : builder.error());
  return builder.take_root();
}

}  // namespace rz::payload
