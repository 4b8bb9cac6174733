/*
 * Turns an edited document into saved bytes or a saved file. Each saver first asks as_update for
 * the bytes that go after the source; with an answer it emits the source unchanged and then the
 * update, without one it hands the document to the whole-file writers. The update is built before
 * any output exists, so falling back leaves nothing half-written.
 */
#include "pdf_engine/core/edit_save.h"

#include <optional>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/pdf/document_update.h"

namespace rz::engine {
namespace {

// The update, or nothing when the document must be written whole: the
// file's own cross-reference data could not be pointed to, or reading the
// objects met damage.
std::optional<Bytes> as_update(const rz::pdf::PdfDocument& document,
                               const std::vector<rz::pdf::PdfObjectId>& changed) {
  if (!rz::pdf::can_append_update(document)) return std::nullopt;
  try {
    return rz::pdf::write_update(document, changed);
  } catch (const EngineError& e) {
    // Only a Pdf error leads to the whole save; other kinds reach the caller.
    if (e.kind() != EngineError::Kind::Pdf) throw;
    return std::nullopt;
  }
}

}  // namespace

Bytes save_edit_to_bytes(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObjectId>& changed) {
  if (auto update = as_update(document, changed)) {
    const auto source = rz::pdf::source_of(document);
    Bytes out;
    out.reserve(source.size() + update->size());
    out.assign(source.begin(), source.end());
    out.insert(out.end(), update->begin(), update->end());
    return out;
  }
  return save_document_to_bytes(document);
}

void save_edit_to_path(rz::pdf::PdfDocument& document, const std::vector<rz::pdf::PdfObjectId>& changed,
                       const std::string& path) {
  if (auto update = as_update(document, changed)) {
    const auto source = rz::pdf::source_of(document);
    // Both parts go straight into the temporary file, so no joined copy is built in memory.
    replace_file_atomically(path, [&](int fd) {
      write_all_to_disk(fd, source);
      write_all_to_disk(fd, *update);
    });
    return;
  }
  save_document_to_path(document, path);
}

Bytes save_held_edit(std::shared_ptr<Bytes>& held, std::optional<rz::pdf::PdfDocument>& document,
                     const std::vector<rz::pdf::PdfObjectId>& changed) {
  auto update = as_update(*document, changed);
  if (!update) return save_document_to_bytes(*document);
  // The document can hold its own share of the held bytes, so it goes before the count is read;
  // the update is already built and no longer needs it.
  document.reset();
  if (held.use_count() != 1) {
    Bytes out;
    out.reserve(held->size() + update->size());
    out.assign(held->begin(), held->end());
    out.insert(out.end(), update->begin(), update->end());
    return out;
  }
  // The caller's pointer stays set but its bytes are moved out, so they must not be read
  // afterwards.
  Bytes out = std::move(*held);
  // Never the vector's doubling for a few hundred bytes: exactly what is needed.
  if (out.capacity() - out.size() < update->size()) out.reserve(out.size() + update->size());
  out.insert(out.end(), update->begin(), update->end());
  return out;
}

bool is_sound_as_read(const rz::pdf::PdfDocument& document) { return rz::pdf::can_append_update(document); }

}  // namespace rz::engine
