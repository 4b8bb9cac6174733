#pragma once
// A ZIP archive assembled in memory and put at its target in one step.
//
// Members keep the order they were added in, are dated 1980-01-01 00:00:00
// (a fixed date, so the same input gives the same bytes), carry UTF-8 names
// and no extra fields. The archive is only built by write_to(), which hands
// it to replace_file_atomically: a failure anywhere leaves the target as it
// was, and no temporary file behind.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "payload/bytes.h"

namespace rz::engine {

enum class ZipMethod { Deflate, Stored };

class ZipPackage {
 public:
  // A name already in the archive: EngineError::zip "Duplicate filename: <name>".
  // The package owns the data until it is written.
  void add(std::string name, std::string data, ZipMethod method = ZipMethod::Deflate);
  void add(std::string name, Bytes data, ZipMethod method = ZipMethod::Deflate);

  bool contains(std::string_view name) const;
  std::size_t member_count() const { return members_.size(); }

  // Builds the archive (Deflate at level 6, or stored) and replaces `path`
  // with it. The writer's failures are EngineError::zip, the file's EngineError::io.
  void write_to(const std::string& path) const;

 private:
  struct Member {
    std::string name;
    std::string text;
    Bytes bytes;
    ZipMethod method;
    std::span<const std::uint8_t> data() const;
  };
  Member& append(std::string name, ZipMethod method);

  std::deque<Member> members_;  // a deque: members never move once added
  std::unordered_set<std::string_view> names_;
};

}  // namespace rz::engine
