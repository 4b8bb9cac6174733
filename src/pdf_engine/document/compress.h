#pragma once
// Rewriting a document as small as lossless rewriting makes it.

#include <string>

#include "payload/records/results.h"

namespace rz::engine {

// Writes `input_path` to `output_path` without unreachable objects, with every
// stream Flate-compressed (compressed ones compressed again) and the objects
// packed into object streams, and reports both file sizes.
rz::payload::CompressResult compress_document_file(const std::string& input_path, const std::string& output_path);

// (original - compressed) / original * 100 in single precision when the output
// is smaller; 0 otherwise.
float saved_percent(std::uint64_t original_size, std::uint64_t compressed_size);

}  // namespace rz::engine
