#include "pdf_engine/convert/working_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {

WorkingFolder::WorkingFolder(std::string_view prefix) {
  std::string pattern = temp_directory() + "/" + std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) throw EngineError::io_errno(errno);
  path_ = std::move(pattern);
}

WorkingFolder::~WorkingFolder() {
  // Links inside are removed, never followed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace rz::engine
