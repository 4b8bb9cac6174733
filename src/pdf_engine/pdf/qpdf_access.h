#pragma once
// Private to the adapter: the bridge between PdfObject and the library's handle.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <new>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/pdf/pdf_object.h"

namespace rz::pdf {

struct Access {
  static_assert(sizeof(QPDFObjectHandle) <= sizeof(PdfObject::storage_));
  static_assert(alignof(QPDFObjectHandle) <= 8);

  static QPDFObjectHandle& handle(PdfObject& object) {
    return *std::launder(reinterpret_cast<QPDFObjectHandle*>(object.storage_));
  }
  static const QPDFObjectHandle& handle(const PdfObject& object) {
    return *std::launder(reinterpret_cast<const QPDFObjectHandle*>(object.storage_));
  }
  static PdfObject wrap(QPDFObjectHandle h) {
    PdfObject object;
    handle(object) = std::move(h);
    return object;
  }
  static void construct(PdfObject& object) { new (object.storage_) QPDFObjectHandle(); }
};

inline QPDFObjectHandle& H(PdfObject& o) { return Access::handle(o); }
inline QPDFObjectHandle H(const PdfObject& o) { return Access::handle(o); }  // handles are cheap to copy
inline PdfObject W(QPDFObjectHandle h) { return Access::wrap(std::move(h)); }

// Runs `f`, turning every library exception into EngineError::pdf with the
// library's own text.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const rz::engine::EngineError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw rz::engine::EngineError::pdf(e.what());
  }
}

}  // namespace rz::pdf

namespace rz::pdf {

class PdfDocument;

// Walks the page tree of a freshly parsed document before the library does,
// and makes it flat when the library's own walk would fail on it or
// misread it (page_tree_walk.cpp). With `rebuild_catalog`, a document whose
// catalog cannot be read gets a new one over its objects of type Page
// (EngineError::pdf when it has none). Throws LimitExceeded. True when the
// tree was rewritten (the document then differs from the file read).
bool settle_page_tree(QPDF& qpdf, bool rebuild_catalog = false);


// Documents whose attachments alone are encrypted (attachments_only.cpp).
// Whether `opened` (read with any key) encrypts nothing but attachments.
bool encrypts_only_attachments(QPDF& opened);
// Such a document is read from its bytes with these names renamed, so the
// library reads it as unencrypted (its strings and streams are plain already)
// and leaves the crypt filters of its streams alone.
Bytes with_encryption_kept(const char* start, std::size_t length);
// Marks the streams of attached files to be written byte for byte.
void keep_attachments_as_stored(QPDF& qpdf);
// Brings the renamed names back in what `writer` wrote of `qpdf` into `out`.
void restore_kept_encryption(Bytes& out, QPDF& qpdf, QPDFWriter& writer);
// What the kept encryption dictionary says.
struct EncryptionInfo;
EncryptionInfo kept_encryption(QPDF& qpdf);

// The library document behind a PdfDocument, for adapter files other than
// pdf_document.cpp.
struct DocumentAccess {
  static QPDF& qpdf(const PdfDocument& document);
  // Read exactly from its whole source: no repair, the page tree as stored.
  static bool exact_reading(const PdfDocument& document);
  static void no_longer_exact(PdfDocument& document);
  // The highest object number of the file read; objects above it are new.
  static int read_max_object(const PdfDocument& document);
  static const Bytes* source(const PdfDocument& document);
  static bool version_raised(const PdfDocument& document);
};

}  // namespace rz::pdf
