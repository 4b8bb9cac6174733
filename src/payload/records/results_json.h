#pragma once
// Writers of the result records: one compact JSON object each, every field
// written in declaration order, a non-finite float as null.

#include <string>

#include "payload/records/results.h"

namespace rz::payload {

std::string write_pdf_info_result(const PdfInfoResult& info);
std::string write_compress_result(const CompressResult& result);

}  // namespace rz::payload
