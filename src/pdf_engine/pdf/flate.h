#pragma once
// Flate (zlib) compression for stream data the engine stores already encoded,
// so that large pixel data need not stay uncompressed in memory until the
// document is written.

#include <span>
#include <string>

namespace rz::pdf {

// The zlib stream of `data`, as a FlateDecode filter reads it.
std::string flate_compress(std::span<const unsigned char> data);

}  // namespace rz::pdf
