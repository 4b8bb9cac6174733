/*
 * Runs a call and returns its EngineError as text; other exception types pass through.
 */
#include "support/engine_errors.h"

#include "pdf_engine/core/engine_error.h"

namespace rz::test {

std::string engine_error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const rz::engine::EngineError& e) {
    return e.display();
  }
  return "no error";
}

}  // namespace rz::test
