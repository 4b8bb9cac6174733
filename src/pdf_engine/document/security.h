#pragma once
// Protecting documents with passwords and permissions, and removing that
// protection again.

#include <string>

#include "payload/records/options.h"

namespace rz::engine {

// Writes an AES-256 encrypted copy (standard security handler, revision 6,
// metadata encrypted). An empty owner password makes the user password the
// owner password too. Refuses two empty passwords before reading anything, and
// a document that is already encrypted.
void encrypt_document_file(const std::string& input_path, const std::string& output_path,
                           const rz::payload::EncryptOptions& options);

// Writes a copy without encryption. Every revision of the standard security
// handler opens, with the user or the owner password. A document that is not
// encrypted is written as it is.
void decrypt_document_file(const std::string& input_path, const std::string& output_path,
                           const std::string& password);

}  // namespace rz::engine
