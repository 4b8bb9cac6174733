#pragma once
// What a command answers: JSON text in which byte buffers (documents) are kept
// apart until the answer leaves.
//
// A transport that carries bytes beside the JSON (the window) takes the
// buffers as they are and a placeholder {"$rovozirovBytes":i} where buffer i
// stands; every other caller (rovozirov-invoke, the tests) gets the one JSON
// text with each buffer written as an array of byte values, exactly what
// the command would have written itself. Arguments may come the same way: a
// placeholder in the argument JSON stands for a buffer that travelled beside
// it (see Args).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "payload/bytes.h"

namespace rz::commands {

// The one key of a placeholder object.
inline constexpr std::string_view kByteBufferKey = "$rovozirovBytes";

// {"$rovozirovBytes":index}
std::string byte_buffer_placeholder(std::size_t index);

class Answer {
 public:
  Answer() = default;
  // Plain JSON text (implicit: command bodies return their JSON text).
  Answer(std::string json) { pieces_.front() = std::move(json); }  // NOLINT
  Answer(const char* json) : Answer(std::string(json)) {}           // NOLINT

  void append_json(std::string_view text) { pieces_.back().append(text); }
  // The buffer is moved in, never copied.
  void append_bytes(Bytes bytes);

  bool has_buffers() const { return !buffers_.empty(); }
  // The whole answer as JSON, buffers as arrays of byte values.
  std::string take_json();
  // The JSON with a placeholder for each buffer, and the buffers in order.
  std::string json_with_placeholders() const;
  std::vector<Bytes> take_buffers() { return std::move(buffers_); }

 private:
  // pieces_[0] buffers_[0] pieces_[1] buffers_[1] ... pieces_[n]
  std::vector<std::string> pieces_ = std::vector<std::string>(1);
  std::vector<Bytes> buffers_;
};

}  // namespace rz::commands
