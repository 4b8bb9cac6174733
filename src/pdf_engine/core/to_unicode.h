#pragma once
// Reading a font's ToUnicode map (a CMap stream): the bfchar and bfrange
// sections, tolerant of damage (an unreadable stream or token reads as nothing).

#include <cstdint>
#include <set>

#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine {

// The codes the map gives the text " " (for two-byte fonts, whose spaces are
// not the byte 32); empty when `to_unicode` is no readable stream.
std::set<std::uint32_t> read_space_codes(const rz::pdf::PdfObject& to_unicode);

}  // namespace rz::engine
