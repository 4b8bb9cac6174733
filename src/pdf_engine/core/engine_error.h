#pragma once
// The engine's one error type. Engine functions throw it; the command layer
// catches it at the job boundary and answers the page with display().
// The display text is what the user reads, so the prefixes are fixed.

#include <exception>
#include <string>
#include <string_view>

namespace rz::engine {

class EngineError : public std::exception {
 public:
  // The order is part of the interface (it mirrors the display prefixes).
  enum class Kind { Io, Pdf, Image, Base64, Zip, InvalidOperation };

  EngineError(Kind kind, std::string message);

  static EngineError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static EngineError pdf(std::string message) { return {Kind::Pdf, std::move(message)}; }
  static EngineError image(std::string message) { return {Kind::Image, std::move(message)}; }
  static EngineError base64(std::string message) { return {Kind::Base64, std::move(message)}; }
  static EngineError zip(std::string message) { return {Kind::Zip, std::move(message)}; }
  static EngineError invalid(std::string message) { return {Kind::InvalidOperation, std::move(message)}; }
  // An I/O error from an errno value, in the "<system text> (os error N)" form.
  static EngineError io_errno(int error_number);

  Kind kind() const noexcept { return kind_; }
  // The inner text, without the prefix.
  const std::string& message() const noexcept { return message_; }
  // Prefix + inner text: what the page shows.
  const std::string& display() const noexcept { return display_; }
  const char* what() const noexcept override { return display_.c_str(); }

 private:
  Kind kind_;
  std::string message_;
  std::string display_;
};

std::string_view engine_error_prefix(EngineError::Kind kind);

// The display text of an error; the name the command layer uses.
inline const std::string& display_engine_error(const EngineError& error) { return error.display(); }

}  // namespace rz::engine
