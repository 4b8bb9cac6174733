/*
 * Joins JSON text pieces and the byte buffers between them into one answer, with each buffer
 * either written out as numbers or left in place behind a numbered placeholder.
 */
#include "commands/answer.h"

#include "payload/json/writer.h"

namespace rz::commands {

std::string byte_buffer_placeholder(std::size_t index) {
  std::string out = "{";
  payload::append_json_string(out, kByteBufferKey);
  out += ':';
  out += std::to_string(index);
  out += '}';
  return out;
}

void Answer::append_bytes(Bytes bytes) {
  buffers_.push_back(std::move(bytes));
  // Opens the piece that follows this buffer, keeping pieces_ one longer than buffers_, as both
  // writers below need.
  pieces_.emplace_back();
}

// Uses the answer up, so call it once and last.
std::string Answer::take_json() {
  if (buffers_.empty()) return std::move(pieces_.front());
  std::string out;
  std::size_t size = 0;
  for (const auto& piece : pieces_) size += piece.size();
  // At most four characters per byte ("255,"), plus the brackets.
  for (const auto& buffer : buffers_) size += 4 * buffer.size() + 2;
  out.reserve(size);
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    out += pieces_[i];
    payload::append_json_bytes(out, buffers_[i]);
    Bytes().swap(buffers_[i]);  // the document goes as soon as its text is written
  }
  out += pieces_.back();
  buffers_.clear();
  return out;
}

std::string Answer::json_with_placeholders() const {
  std::string out = pieces_.front();
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    out += byte_buffer_placeholder(i);
    // Two buffers give piece 0, placeholder 0, piece 1, placeholder 1, piece 2.
    out += pieces_[i + 1];
  }
  return out;
}

}  // namespace rz::commands
