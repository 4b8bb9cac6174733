/*
 * Carries the writer's output to a file descriptor through a 64 KiB buffer, or into a byte vector.
 * The last bytes for a descriptor stay buffered until finish().
 */
#include "pdf_engine/pdf/write_sinks.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace rz::pdf {

FdPipeline::FdPipeline(int fd) : Pipeline("file", nullptr), fd_(fd) { buffer_.reserve(kChunk); }

void FdPipeline::write(unsigned char const* data, size_t len) {
  if (error_ != 0) return;
  if (buffer_.size() + len > kChunk) flush();
  // The buffer is empty by now, so writing a large piece directly keeps the bytes in order.
  if (len >= kChunk) {
    put(data, len);
  } else {
    buffer_.insert(buffer_.end(), data, data + len);  // within the reserved room: no allocation
  }
}

void FdPipeline::finish() { flush(); }

void FdPipeline::flush() noexcept {
  put(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void FdPipeline::put(const unsigned char* data, std::size_t len) noexcept {
  while (len > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes counts as EIO; retrying it could loop forever.
      error_ = n < 0 ? errno : EIO;
      return;
    }
    data += n;
    len -= static_cast<std::size_t>(n);
  }
}

void BytesPipeline::write(unsigned char const* data, size_t len) {
  if (out_of_memory_) return;
  try {
    out_.insert(out_.end(), data, data + len);
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    Bytes().swap(out_);
  }
}

}  // namespace rz::pdf
