#include "pdf_engine/document/security.h"

#include <sys/random.h>

#include <cerrno>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

constexpr const char* kAlreadyEncrypted = "Document is already encrypted. Unlock it first before re-encrypting.";

// 32 bytes from the system's generator, as hexadecimal text (the library takes
// passwords as C strings, which a raw byte 0 would cut short).
std::string random_password() {
  std::uint8_t bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EngineError::io_errno(errno);
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace

void encrypt_document_file(const std::string& input_path, const std::string& output_path,
                           const rz::payload::EncryptOptions& options) {
  if (options.user_password.empty() && options.owner_password.empty()) {
    throw EngineError::invalid("Please provide at least a User Password or Owner Password");
  }
  auto document = [&] {
    try {
      return load_document_file(input_path);
    } catch (const rz::pdf::PasswordRequired&) {
      throw EngineError::invalid(kAlreadyEncrypted);
    }
  }();
  if (document.encryption().encrypted) throw EngineError::invalid(kAlreadyEncrypted);

  rz::pdf::Encryption encryption;
  encryption.user_password = options.user_password;
  // Without an owner password of the user's, nobody gets full rights: a
  // random one that is never stored or shown. (The user password in its place
  // would give its holder every right, and the permission choices would do
  // nothing.)
  encryption.owner_password = options.owner_password.empty() ? random_password() : options.owner_password;
  encryption.allow_print = options.allow_print;
  encryption.allow_copy = options.allow_copy;
  encryption.allow_modify = options.allow_modify;

  rz::pdf::WriteOptions write;
  write.encrypt = encryption;
  save_document_to_path(document, output_path, write);
}

void decrypt_document_file(const std::string& input_path, const std::string& output_path,
                           const std::string& password) {
  Bytes bytes = read_whole_file(input_path);
  auto document = [&] {
    try {
      return load_document(std::move(bytes), password);
    } catch (const rz::pdf::PasswordRequired&) {
      throw EngineError::pdf("the supplied password is incorrect");
    }
  }();
  rz::pdf::WriteOptions write;
  write.preserve_encryption = false;
  save_document_to_path(document, output_path, write);
}

}  // namespace rz::engine
