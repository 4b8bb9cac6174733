#pragma once
// Document information: what the page shows about a file (size, pages,
// version, encryption, the Info texts, page sizes) and writing the four texts
// the user edits.

#include <string>
#include <string_view>

#include "payload/records/options.h"
#include "payload/records/results.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// The label written as Producer whenever the metadata is edited.
extern const char* const kProducerLabel;

// A document that needs a user password still answers, from its unencrypted
// page tree: encrypted, page count and sizes, empty texts. Page sizes are the
// MediaBox's, rotation ignored. EngineError::Io when the file cannot be read.
rz::payload::PdfInfoResult read_document_info(const std::string& path);

// The final component of `path` ("Untitled.pdf" when it has none).
std::string info_file_name(std::string_view path);

// The text of a string held (directly or by reference) under `key` of the
// information dictionary; "" when absent or not a string. Strings starting with
// FE FF are UTF-16BE, with EF BB BF UTF-8; other valid UTF-8 (written by
// earlier versions) is taken as it is, anything else is PDFDocEncoding.
std::string read_info_text(const rz::pdf::PdfObject& info, std::string_view key);
// The same decoding for raw string bytes.
std::string decode_text_string(std::string_view bytes);

// Sets Title, Author, Subject, Keywords and Producer (kProducerLabel) in the
// document information dictionary, keeping its other entries, and saves to
// `output_path` (which may be the input). Texts are written in PDFDocEncoding
// when it holds them, else UTF-16BE with its byte-order mark.
void write_document_info(const std::string& input_path, const std::string& output_path,
                         const rz::payload::UpdateMetadataInput& metadata);

}  // namespace rz::engine
