#pragma once
// Strict standard-alphabet Base64 (RFC 4648, "=" padding required, no white
// space). Its messages reach the user unchanged, so they are fixed texts.

#include <string_view>

#include "payload/bytes.h"

namespace rz::engine {

// Throws EngineError::base64 with one of the decoder's messages:
// "Invalid symbol B, offset N.", "Invalid input length: N",
// "Invalid last symbol B, offset N.", "Invalid padding".
Bytes base64_decode(std::string_view text);

// The text after the first comma (the whole text when there is none), decoded.
// The media type before the comma is not looked at.
Bytes decode_data_url(std::string_view data_url);

}  // namespace rz::engine
