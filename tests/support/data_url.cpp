/*
 * Encodes bytes as padded Base64 and puts the data URL prefix in front.
 */
#include "support/data_url.h"

namespace rz::test {

std::string base64_encode(const Bytes& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  // One or two bytes left over are padded with "=" to four characters: "M" (77) becomes "TQ==",
  // "Ma" becomes "TWE=".
  if (i + 1 == data.size()) {
    const unsigned v = data[i] << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == data.size()) {
    const unsigned v = data[i] << 16 | data[i + 1] << 8;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

std::string data_url(const Bytes& data, const std::string& media_type) {
  return "data:" + media_type + ";base64," + base64_encode(data);
}

}  // namespace rz::test
