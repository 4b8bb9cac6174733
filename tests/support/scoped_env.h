#pragma once
// An environment variable set (or removed) for the life of a scope.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "support/tools.h"

namespace rz::test {

class ScopedEnv {
 public:
  // A null value removes the variable.
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    value ? ::setenv(name_.c_str(), value, 1) : ::unsetenv(name_.c_str());
  }
  ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}
  ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A folder for a test's files with a "tmp" folder inside that is $TMPDIR
// while it lives: whatever the code under test leaves in the temporary
// directory shows up there.
class WatchedTmpdir {
 public:
  WatchedTmpdir() { std::filesystem::create_directories(tmp_); }
  const TempDir& dir() const { return dir_; }
  const std::filesystem::path& tmp() const { return tmp_; }
  bool tmp_empty() const { return std::filesystem::is_empty(tmp_); }

 private:
  TempDir dir_;
  std::filesystem::path tmp_ = dir_.path() / "tmp";
  ScopedEnv env_{"TMPDIR", tmp_.string()};
};

}  // namespace rz::test
