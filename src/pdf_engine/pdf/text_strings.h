#pragma once
// PDFDocEncoding, the single-byte encoding of PDF text strings that carry no
// byte-order mark.

#include <string>
#include <string_view>

namespace rz::pdf {

// Every byte of `bytes` as its PDFDocEncoding character, in UTF-8. Bytes the
// encoding leaves undefined become U+FFFD.
std::string pdf_doc_encoding_to_utf8(std::string_view bytes);

}  // namespace rz::pdf
