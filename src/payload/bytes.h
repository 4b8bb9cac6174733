#pragma once
// A whole file held in memory: PDFs, images, archives. Crosses the command
// interface as a JSON array of byte values.

#include <cstdint>
#include <vector>

namespace rz {
using Bytes = std::vector<std::uint8_t>;
}
