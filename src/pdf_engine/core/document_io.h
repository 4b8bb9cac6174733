#pragma once
// Loading documents tolerantly and saving them safely. Every engine operation
// gets its document from load_document*() and writes it with save_document_*().

#include <span>
#include <string>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

// Which bytes of the buffer a load read its document from: [offset, offset +
// length), or, when `repaired`, the library's reconstruction of them (which
// then exists only in the document).
struct LoadedFrom {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool repaired = false;
};

// Parses a PDF, tolerating damaged files, and never settling for a reading
// that holds less than the library's repairing reading of the same bytes
// (fewer pages, or fewer content streams that can be read). In turn: the
// whole buffer as it is, when that reading is complete or the repaired one
// holds no more; else the repaired reading (from the first "%PDF-" on, junk
// before it skipped), unless the newest revision that parses on its own
// (prefixes ending at each "%%EOF", newest first) holds more than it. An
// attempt counts only when the catalog and the page list resolve.
// Throws EngineError::pdf with the last attempt's text, or
// rz::pdf::PasswordRequired when the document needs a password. `from`, when
// given, tells which reading was taken.
PdfDocument load_document(Bytes bytes, const std::string& password = "", LoadedFrom* from = nullptr);
PdfDocument load_document_bytes(std::span<const std::uint8_t> bytes, const std::string& password = "",
                                LoadedFrom* from = nullptr);
// Opens a document whose user password is unknown, for its page tree and
// boxes only (strings and streams are unreadable; it cannot be saved).
PdfDocument load_document_structure_only(Bytes bytes);
// Reads the whole file (EngineError::Io on failure), then load_document().
PdfDocument load_document_file(const std::string& path, const std::string& password = "");

// Offsets just past every "%%EOF", ascending.
std::vector<std::size_t> find_eof_markers(std::span<const std::uint8_t> bytes);

// Removes the incremental-update and cross-reference-stream keys a trailer read
// from a file carries (Prev, XRefStm, Type, W, Index, Filter, DecodeParms, Length).
void clean_trailer_before_save(PdfDocument& document);

// Replaces `path` with the document through a temporary sibling, so a failure
// never touches the target. EngineError::Io on failure.
void save_document_to_path(PdfDocument& document, const std::string& path,
                           const rz::pdf::WriteOptions& options = {});
Bytes save_document_to_bytes(PdfDocument& document, const rz::pdf::WriteOptions& options = {});

// The message a document that needs a password is refused with.
extern const char* const kPasswordNeededMessage;

}  // namespace rz::engine
