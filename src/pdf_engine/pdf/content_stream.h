#pragma once
// Page and form content as a list of operations, and back to bytes. Used where
// existing content must be changed, not only added to (taking text out from
// under a redaction, replacing a line of text).
//
// Parsing is strict: anything the parser would have to skip or guess at (an
// unterminated string, a stray delimiter, an inline image without its end)
// fails, so a caller never rewrites content it did not fully understand.

#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/pdf/pdf_object.h"

namespace rz::pdf {

struct ContentOperation {
  // The operator ("Tj", "cm" ...). Empty for operands left over at the end of
  // the content with no operator after them (kept, so nothing is lost).
  std::string op;
  std::vector<PdfObject> operands;
  // For an inline image (op "BI"): its whole text from BI to EI inclusive, kept
  // byte for byte; operands stay empty.
  std::string inline_image;
};

// Throws EngineError::pdf with the parser's complaint.
std::vector<ContentOperation> parse_content_stream(std::string_view data);

// One operation per line. Operands are written in PDF syntax, inline images
// exactly as they were read.
std::string encode_content_stream(const std::vector<ContentOperation>& operations);

}  // namespace rz::pdf
