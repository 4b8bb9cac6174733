#pragma once
// Base64 and data URLs, as the page sends images to the back end.

#include <string>

#include "payload/bytes.h"

namespace rz::test {

std::string base64_encode(const Bytes& data);
// "data:<media type>;base64," followed by the Base64 text.
std::string data_url(const Bytes& data, const std::string& media_type = "image/png");

}  // namespace rz::test
