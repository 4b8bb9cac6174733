/*
 * Builds the text the user sees by joining a fixed prefix for the error's kind with the inner
 * message, once, when the error is constructed.
 */
#include "pdf_engine/core/engine_error.h"

#include "pdf_engine/core/files.h"

namespace rz::engine {

std::string_view engine_error_prefix(EngineError::Kind kind) {
  switch (kind) {
    case EngineError::Kind::Io: return "I/O error: ";
    case EngineError::Kind::Pdf: return "PDF engine error: ";
    case EngineError::Kind::Image: return "Image processing error: ";
    case EngineError::Kind::Base64: return "Base64 decode error: ";
    case EngineError::Kind::Zip: return "ZIP/DOCX archive error: ";
    case EngineError::Kind::InvalidOperation: return "Invalid operation: ";
  }
  return "";
}

EngineError::EngineError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)) {
  // Reads the member, because the parameter has been moved from by now.
  display_ = std::string(engine_error_prefix(kind_)) + message_;
}

EngineError EngineError::io_errno(int error_number) { return io(os_error_text(error_number)); }

}  // namespace rz::engine
