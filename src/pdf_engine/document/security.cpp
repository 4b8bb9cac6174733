#include "pdf_engine/document/security.h"

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

constexpr const char* kAlreadyEncrypted = "Document is already encrypted. Unlock it first before re-encrypting.";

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
  // An empty owner password would open the document with full rights for
  // anyone who presses Enter; the user password stands in for it.
  encryption.owner_password = options.owner_password.empty() ? options.user_password : options.owner_password;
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
