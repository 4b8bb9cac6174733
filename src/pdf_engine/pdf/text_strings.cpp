/*
 * Hands the conversion to qpdf, whose call takes an owned string.
 */
#include "pdf_engine/pdf/text_strings.h"

#include <qpdf/QUtil.hh>

namespace rz::pdf {

std::string pdf_doc_encoding_to_utf8(std::string_view bytes) {
  return QUtil::pdf_doc_to_utf8(std::string(bytes));
}

}  // namespace rz::pdf
