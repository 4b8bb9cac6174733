#pragma once
// Where the library's writer puts a document: a file descriptor or memory.
// Private to the adapter.
//
// The writer finishes its pipelines from destructors (its pipeline stack pops
// on scope exit), so a pipeline that throws while an error unwinds, or from
// such a destructor, ends the program. These sinks therefore never throw:
// the first failure is kept, everything after it is dropped, and the caller
// raises the failure once the writer has returned.

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "payload/bytes.h"

namespace rz::pdf {

// Buffers the writer's many small pieces and hands them to a file descriptor.
class FdPipeline : public Pipeline {
 public:
  explicit FdPipeline(int fd);
  void write(unsigned char const* data, size_t len) override;
  void finish() override;
  // errno of the first failed write, or 0.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  void flush() noexcept;
  void put(const unsigned char* data, std::size_t len) noexcept;
  int fd_;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Appends to a byte buffer; running out of memory empties it and is kept.
class BytesPipeline : public Pipeline {
 public:
  explicit BytesPipeline(Bytes& out) : Pipeline("memory", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t len) override;
  void finish() override {}
  bool out_of_memory() const { return out_of_memory_; }

 private:
  Bytes& out_;
  bool out_of_memory_ = false;
};

}  // namespace rz::pdf
