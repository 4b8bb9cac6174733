/*
 * Owns a PDF opened through the library and carries it from bytes to objects and back to bytes.
 * Parsing tries the passwords in turn, settles the page tree before anything else uses it, and
 * notes whether the reading was exact enough for an appended update. Objects load lazily from the
 * source buffer, so the document holds on to that buffer and to those of documents it imported
 * from. Both write paths pass through the same option check and the same writer run; a document
 * with only its attachments locked gets its encryption names put back after writing.
 */
#include "pdf_engine/pdf/pdf_document.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <charconv>
#include <functional>
#include <new>

#include "pdf_engine/core/files.h"
#include "pdf_engine/pdf/qpdf_access.h"
#include "pdf_engine/pdf/write_sinks.h"

namespace rz::pdf {
namespace {

using rz::engine::EngineError;

// "1.7" -> {1, 7}; anything unreadable counts as 1.0.
std::pair<int, int> version_parts(std::string_view text) {
  // from_chars leaves a number it cannot read untouched, so each half has its own default: "2"
  // gives {2, 0}. Comparing numbers rather than text puts 1.10 above 1.7.
  int major = 1, minor = 0;
  const auto dot = text.find('.');
  const auto major_text = text.substr(0, dot);
  std::from_chars(major_text.data(), major_text.data() + major_text.size(), major);
  if (dot != std::string_view::npos) {
    const auto minor_text = text.substr(dot + 1);
    std::from_chars(minor_text.data(), minor_text.data() + minor_text.size(), minor);
  }
  return {major, minor};
}

// Warnings are only kept from being printed; the library still collects them, and problem_count()
// relies on that.
void configure_quiet(QPDF& qpdf) { qpdf.setSuppressWarnings(true); }

}  // namespace

struct PdfDocument::Impl {
  // The library reads this memory in place, so it must live as long as qpdf. Null for a document
  // made by create().
  std::shared_ptr<const Bytes> source;
  std::shared_ptr<QPDF> qpdf = std::make_shared<QPDF>();
  // Empty when no version was asked for; otherwise it counts only while higher than the file's
  // own, see version().
  std::string version_override;
  bool structure_only = false;
  // When set, source is a copy with the encryption names replaced, and every write has to restore
  // them.
  bool attachments_only = false;
  // Documents this one copied objects from: the copies read their stream data
  // from the source lazily, so the sources live as long as this document.
  std::vector<std::shared_ptr<QPDF>> import_sources;
  std::vector<std::shared_ptr<const Bytes>> import_buffers;
  // Read from the whole source as it is: no repair, the page tree as stored.
  // Only such a document can be written as an update of its source.
  bool exact_reading = false;
  // The highest object number the file read holds; objects above it are new.
  int read_max_object = 0;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete: unique_ptr needs the full type to destroy it.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

// Each password gets its own attempt, and only a password error leads to the next one. After the
// last, a document not opened as structure_only is tried once more as one whose attachments alone
// are encrypted, before PasswordRequired is thrown.
PdfDocument PdfDocument::parse(std::shared_ptr<const Bytes> data, std::size_t offset, std::size_t length,
                               const ParseOptions& options) {
  auto impl = std::make_unique<Impl>();
  impl->source = std::move(data);
  impl->structure_only = options.structure_only;
  // A range past the buffer is cut, not refused: of 100 bytes, offset 90 with length 50 reads the
  // last 10, and offset 120 reads none.
  if (offset > impl->source->size()) offset = impl->source->size();
  length = std::min(length, impl->source->size() - offset);
  static const char empty = 0;
  // data() of an empty vector may be null, so an empty range points at a real byte instead.
  const char* start = length ? reinterpret_cast<const char*>(impl->source->data() + offset) : &empty;

  // Passwords arrive as UTF-8. Revisions 5 and 6 take UTF-8 directly; older
  // revisions hash raw bytes, and their writers mostly used PDFDocEncoding, so
  // that form is tried second.
  std::vector<std::string> passwords;
  if (options.structure_only) {
    passwords.push_back(std::string(64, '0'));
  } else {
    passwords.push_back(options.password);
    std::string pdf_doc;
    // Plain ASCII is the same in both encodings and is not tried twice; "é" is two bytes in UTF-8
    // and one in PDFDocEncoding, so it adds a second attempt. A password that has no
    // PDFDocEncoding form adds none.
    if (!options.password.empty() && QUtil::utf8_to_pdf_doc(options.password, pdf_doc) &&
        pdf_doc != options.password) {
      passwords.push_back(std::move(pdf_doc));
    }
  }

  for (std::size_t attempt = 0;; ++attempt) {
    // A fresh object each time, so nothing of a failed attempt carries over into the next.
    impl->qpdf = std::make_shared<QPDF>();
    QPDF& qpdf = *impl->qpdf;
    configure_quiet(qpdf);
    qpdf.setAttemptRecovery(options.attempt_recovery);
    // The library then takes the text as the file key itself and skips its password check.
    if (options.structure_only) qpdf.setPasswordIsHexKey(true);
    try {
      qpdf.processMemoryFile("document", start, length, passwords[attempt].c_str());
      const bool rewritten = settle_page_tree(qpdf, options.rebuild_catalog);
      // An update points back into the source by byte offset and relies on the file's own objects,
      // so a partial range, a repaired file or a rewritten page tree rules it out.
      impl->exact_reading = !rewritten && !options.attempt_recovery && !options.structure_only && offset == 0 &&
                            length == impl->source->size();
      // From the cross-reference data: counting the objects would read them
      // all, before the loader has chosen how later reads repair.
      for (const auto& [id, entry] : qpdf.getXRefTable()) {
        // The highest number, not a count: objects 1, 2 and 9 give 9.
        impl->read_max_object = std::max(impl->read_max_object, id.getObj());
      }
      return PdfDocument(std::move(impl));
    } catch (const EngineError&) {
      throw;
    } catch (const QPDFExc& e) {
      // Another password would not cure any other parse error, so those end the loop at once.
      if (e.getErrorCode() != qpdf_e_password) throw EngineError::pdf(e.what());
      if (attempt + 1 == passwords.size()) {
        if (!options.structure_only) {
          if (auto opened = open_attachments_only(impl->source, start, length, options)) return std::move(*opened);
        }
        throw PasswordRequired(e.what());
      }
    } catch (const std::bad_alloc&) {
      // Running out of memory says nothing about the file, so it is not turned into a PDF error.
      throw;
    } catch (const std::exception& e) {
      throw EngineError::pdf(e.what());
    }
  }
}

// Reads twice: a probe looks at the encryption dictionary, then a renamed copy of the bytes is
// opened as the document. An empty result means the case does not apply or the reading failed, and
// parse() then reports the missing password.
std::optional<PdfDocument> PdfDocument::open_attachments_only(const std::shared_ptr<const Bytes>& source,
                                                              const char* start, std::size_t length,
                                                              const ParseOptions& options) {
  (void)source;
  try {
    {
      // The inner block releases the probe before the whole file is copied.
      QPDF probe;
      configure_quiet(probe);
      probe.setAttemptRecovery(options.attempt_recovery);
      // Any key will do to read the encryption dictionary.
      probe.setPasswordIsHexKey(true);
      probe.processMemoryFile("document", start, length, std::string(64, '0').c_str());
      if (!encrypts_only_attachments(probe)) return std::nullopt;
    }
    auto impl = std::make_unique<Impl>();
    // The document owns this altered copy instead of the caller's buffer. exact_reading stays
    // false, so it is never written as an update.
    impl->source = std::make_shared<const Bytes>(with_encryption_kept(start, length));
    QPDF& qpdf = *impl->qpdf;
    configure_quiet(qpdf);
    qpdf.setAttemptRecovery(options.attempt_recovery);
    // No password is needed: with /Encrypt renamed, the library takes the file for an unencrypted
    // one.
    qpdf.processMemoryFile("document", reinterpret_cast<const char*>(impl->source->data()), impl->source->size());
    settle_page_tree(qpdf, options.rebuild_catalog);
    // The attachments' bytes are still encrypted, so the writer must copy them and not try to
    // decode or recompress them.
    keep_attachments_as_stored(qpdf);
    impl->attachments_only = true;
    return PdfDocument(std::move(impl));
  } catch (const EngineError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Starts from the library's blank document and has no source buffer. The version asked for shows
// only if it is above the blank document's own.
PdfDocument PdfDocument::create(std::string_view version) {
  auto impl = std::make_unique<Impl>();
  configure_quiet(*impl->qpdf);
  impl->qpdf->emptyPDF();
  impl->version_override = std::string(version);
  return PdfDocument(std::move(impl));
}

PdfObject PdfDocument::trailer() const { return W(impl_->qpdf->getTrailer()); }
PdfObject PdfDocument::catalog() const {
  return guarded([&] { return W(impl_->qpdf->getTrailer().getKey("/Root")); });
}
PdfObject PdfDocument::pages_root() const {
  auto root = catalog();
  return root.is_dictionary() ? root.get("Pages") : PdfObject();
}

PdfObject PdfDocument::object(PdfObjectId id) const {
  // Number 0 heads the list of free objects in a PDF and never names a usable one.
  if (id.number == 0) return {};
  return guarded([&] {
    auto h = impl_->qpdf->getObject(static_cast<int>(id.number), id.generation);
    return W(h);
  });
}

PdfObject PdfDocument::add_object(const PdfObject& direct) {
  return guarded([&] { return W(impl_->qpdf->makeIndirectObject(H(direct))); });
}

// The data is stored as given, so a /Filter in `dictionary` must describe bytes that are already
// encoded.
PdfObject PdfDocument::new_stream(std::string data, const PdfObject& dictionary) {
  return guarded([&] {
    auto stream = impl_->qpdf->newStream(data);
    auto dict = stream.getDict();
    auto source = H(dictionary);
    if (source.isDictionary()) {
      for (const auto& key : source.getKeys()) {
        // The length belongs to the data, and the writer works it out; a copied one could be
        // wrong.
        if (key != "/Length") dict.replaceKey(key, source.getKey(key));
      }
    }
    return W(stream);
  });
}

void PdfDocument::replace_object(PdfObjectId id, const PdfObject& direct) {
  guarded([&] { impl_->qpdf->replaceObject(static_cast<int>(id.number), id.generation, H(direct)); });
}

// Makes the library go through the document's objects, which is why parse() takes its maximum from
// the cross-reference table instead.
std::uint32_t PdfDocument::max_object_number() const {
  return static_cast<std::uint32_t>(impl_->qpdf->getObjectCount());
}

bool PdfDocument::has_object_streams() const {
  return guarded([&] {
    for (const auto& [id, entry] : impl_->qpdf->getXRefTable()) {
      // Type 2 entries are objects stored inside an object stream. The table describes the file as
      // read, not objects added since.
      if (entry.getType() == 2) return true;
    }
    return false;
  });
}

std::vector<PdfObject> PdfDocument::all_objects() const {
  return guarded([&] {
    std::vector<PdfObject> result;
    for (auto& h : impl_->qpdf->getAllObjects()) result.push_back(W(h));
    return result;
  });
}

std::vector<PdfObject> PdfDocument::pages() const {
  return guarded([&] {
    std::vector<PdfObject> result;
    // This is the library's cached list: after the tree is edited by hand, page_tree_changed()
    // must run first or the old pages come back.
    const auto& all = impl_->qpdf->getAllPages();
    result.reserve(all.size());
    for (const auto& h : all) result.push_back(W(h));
    return result;
  });
}

std::size_t PdfDocument::page_count() const {
  return guarded([&] { return impl_->qpdf->getAllPages().size(); });
}

// Replaces the whole tree with one level in the given order. The pages must already hold what they
// inherited, because their old parents no longer reach them.
void PdfDocument::set_page_list(const std::vector<PdfObject>& pages) {
  guarded([&] {
    QPDF& qpdf = *impl_->qpdf;
    auto root = qpdf.getTrailer().getKey("/Root");
    if (!root.isDictionary()) throw EngineError::pdf("the document has no catalog");
    auto tree = root.getKey("/Pages");
    // Every page refers back to the root through /Parent, so the root has to be an indirect
    // object.
    if (!tree.isDictionary() || !tree.isIndirect()) {
      tree = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
      root.replaceKey("/Pages", tree);
    }
    auto kids = QPDFObjectHandle::newArray();
    for (const auto& page : pages) {
      auto h = H(page);
      h.replaceKey("/Parent", tree);
      kids.appendItem(h);
    }
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", kids);
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
    tree.removeKey("/Parent");
    // The pages carry these themselves now; left on the root they would leak
    // onto pages added later from other documents.
    for (const char* key : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) tree.removeKey(key);
    qpdf.updateAllPagesCache();
  });
}

void PdfDocument::page_tree_changed() {
  guarded([&] { impl_->qpdf->updateAllPagesCache(); });
}

// Copies the object with what it refers to. The library remembers what it has copied from a
// source, so a font shared by two imported pages arrives once.
PdfObject PdfDocument::import_object(const PdfDocument& source, const PdfObject& foreign) {
  if (&source == this) throw EngineError::pdf("cannot import an object from the same document");
  auto result = guarded([&] { return W(impl_->qpdf->copyForeignObject(H(foreign))); });
  bool known = false;
  // Sources are told apart by their library object, so many imports from one document keep it
  // alive through a single entry.
  for (const auto& kept : impl_->import_sources) known = known || kept == source.impl_->qpdf;
  if (!known) {
    impl_->import_sources.push_back(source.impl_->qpdf);
    impl_->import_buffers.push_back(source.impl_->source);
    // Copies may chain: if the source took a stream from a third document, its data may still have
    // to be read from there.
    for (const auto& nested : source.impl_->import_sources) impl_->import_sources.push_back(nested);
    for (const auto& nested : source.impl_->import_buffers) impl_->import_buffers.push_back(nested);
  }
  return result;
}

std::string PdfDocument::version() const {
  std::string own = impl_->qpdf->getPDFVersion();
  if (impl_->version_override.empty()) return own;
  // The higher of the two wins: a 1.4 file with 1.7 asked for reports 1.7, a 2.0 file stays 2.0.
  return version_parts(impl_->version_override) > version_parts(own) ? impl_->version_override : own;
}

void PdfDocument::raise_version(std::string_view version) {
  if (version_parts(version) > version_parts(this->version())) impl_->version_override = std::string(version);
}

EncryptionInfo PdfDocument::encryption() const {
  // The library sees no encryption here, since the key was renamed before reading; the answer
  // comes from the renamed dictionary.
  if (impl_->attachments_only) return kept_encryption(*impl_->qpdf);
  EncryptionInfo info;
  int r = 0, p = 0, v = 0;
  QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
  // The library's order is revision, permissions, version. For an unencrypted document the numbers
  // stay 0.
  info.encrypted = impl_->qpdf->isEncrypted(r, p, v, stream, string, file);
  info.revision = r;
  info.version = v;
  info.permissions = p;
  return info;
}

bool PdfDocument::structure_only() const { return impl_->structure_only; }
// Can grow after parsing, as objects are read on demand and damage shows only then.
std::size_t PdfDocument::problem_count() const { return impl_->qpdf->numWarnings(); }
bool PdfDocument::attachments_only() const { return impl_->attachments_only; }
// Affects only objects not read yet; those already loaded stay as they are.
void PdfDocument::repair_later_reads() { impl_->qpdf->setAttemptRecovery(true); }

const char* const kAttachmentsLockedMessage =
    "The document's attachments are protected by a password; they cannot be decrypted or encrypted anew without it";

namespace {

// The writer gives Size its value but writes it only when the trailer has
// the key, which a trailer rebuilt for a damaged file may lack.
void ensure_trailer_size(QPDF& qpdf) {
  auto trailer = qpdf.getTrailer();
  if (!trailer.hasKey("/Size")) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(1));
}

void configure_writer(QPDFWriter& writer, const WriteOptions& options, const std::string& version) {
  switch (options.object_streams) {
    case WriteOptions::ObjectStreams::Preserve: writer.setObjectStreamMode(qpdf_o_preserve); break;
    case WriteOptions::ObjectStreams::Disable: writer.setObjectStreamMode(qpdf_o_disable); break;
    case WriteOptions::ObjectStreams::Generate: writer.setObjectStreamMode(qpdf_o_generate); break;
  }
  writer.setCompressStreams(options.compress_streams && !options.readable);
  writer.setRecompressFlate(options.recompress_flate);
  // Set after the switch so that it wins: readable output has no object streams even when Generate
  // was asked for.
  if (options.readable) writer.setObjectStreamMode(qpdf_o_disable);
  // A lower bound: the writer goes higher by itself when object streams or the encryption need it.
  writer.setMinimumPDFVersion(version);
  if (options.encrypt) {
    // New encryption replaces the old, so preserve_encryption matters only in the other branch.
    // One allow_modify flag drives four of the library's permissions, and printing is all or
    // nothing.
    const auto& e = *options.encrypt;
    writer.setR6EncryptionParameters(e.user_password.c_str(), e.owner_password.c_str(),
                                     /*allow_accessibility=*/true, /*allow_extract=*/e.allow_copy,
                                     /*allow_assemble=*/e.allow_modify,
                                     /*allow_annotate_and_form=*/e.allow_modify,
                                     /*allow_form_filling=*/e.allow_modify,
                                     /*allow_modify_other=*/e.allow_modify,
                                     e.allow_print ? qpdf_r3p_full : qpdf_r3p_none,
                                     /*encrypt_metadata=*/true);
  } else {
    writer.setPreserveEncryption(options.preserve_encryption);
  }
}

}  // namespace

// Both write functions call this before producing output, so a refused request leaves nothing half
// written.
WriteOptions PdfDocument::writable_options(const WriteOptions& options) const {
  if (impl_->structure_only) throw EngineError::pdf("a document opened without its password cannot be written");
  if (!impl_->attachments_only) return options;
  // Its encryption stays as it was, so it can neither change nor go; and the
  // encryption dictionary must never land in an object stream.
  if (options.encrypt || !options.preserve_encryption) throw EngineError::pdf(kAttachmentsLockedMessage);
  WriteOptions kept = options;
  // Generate could pack the encryption dictionary, which under its changed name looks like any
  // other object to the library. Preserve packs only what was packed before.
  if (kept.object_streams == WriteOptions::ObjectStreams::Generate) {
    kept.object_streams = WriteOptions::ObjectStreams::Preserve;
  }
  return kept;
}

namespace {

// Runs the writer over `pipe`; a failure of the sink (`sink_failed` throws
// it) outranks whatever the writer made of it. `written`, when given, sees
// the writer once it is done.
template <class Pipe, class SinkFailed>
void run_writer(QPDF& qpdf, Pipe& pipe, const WriteOptions& options, const std::string& version,
                SinkFailed sink_failed, const std::function<void(QPDFWriter&)>& written = {}) {
  try {
    guarded([&] {
      ensure_trailer_size(qpdf);
      QPDFWriter writer(qpdf);
      writer.setOutputPipeline(&pipe);
      configure_writer(writer, options, version);
      writer.write();
      // Offsets and new object numbers exist only after write(), so the callback cannot run
      // earlier.
      if (written) written(writer);
    });
  } catch (...) {
    sink_failed();
    throw;
  }
  // Checked on success too, for a sink that noted its failure without throwing.
  sink_failed();
}

}  // namespace

Bytes PdfDocument::write_to_bytes(const WriteOptions& requested) const {
  const WriteOptions options = writable_options(requested);
  Bytes out;
  // Most edits keep a document's size; room for it up front spares the
  // reallocations (and their moments of double size) of a growing buffer.
  if (impl_->source) out.reserve(impl_->source->size() + impl_->source->size() / 16);
  BytesPipeline pipe(out);
  run_writer(
      *impl_->qpdf, pipe, options, version(), [&] {
        if (pipe.out_of_memory()) throw std::bad_alloc();
      },
      [&](QPDFWriter& writer) {
        // Edits the finished buffer in place; the names swapped are equally long, so the written
        // offsets stay right.
        if (impl_->attachments_only) restore_kept_encryption(out, *impl_->qpdf, writer);
      });
  return out;
}

void PdfDocument::write_to_fd(int fd, const WriteOptions& requested) const {
  const WriteOptions options = writable_options(requested);
  if (impl_->attachments_only) {
    // The names are restored at places already written, which a descriptor may not allow, so the
    // output is built in memory first. Checking the options a second time changes nothing.
    rz::engine::write_all(fd, write_to_bytes(options));
    return;
  }
  FdPipeline pipe(fd);
  run_writer(*impl_->qpdf, pipe, options, version(), [&] {
    // The pipe keeps the errno of a failed write, 0 meaning none, so the caller gets the system's
    // reason and not the writer's.
    if (pipe.error() != 0) throw EngineError::io_errno(pipe.error());
  });
}

}  // namespace rz::pdf

namespace rz::pdf {

// A const document still yields a mutable library object: const covers the wrapper only.
QPDF& DocumentAccess::qpdf(const PdfDocument& document) { return *document.impl_->qpdf; }
bool DocumentAccess::exact_reading(const PdfDocument& document) { return document.impl_->exact_reading; }
void DocumentAccess::no_longer_exact(PdfDocument& document) { document.impl_->exact_reading = false; }
int DocumentAccess::read_max_object(const PdfDocument& document) { return document.impl_->read_max_object; }
// Null for a document that was not read from bytes.
const Bytes* DocumentAccess::source(const PdfDocument& document) { return document.impl_->source.get(); }
bool DocumentAccess::version_raised(const PdfDocument& document) {
  // version() differs from the file's own only when a higher one was asked for, so inequality is
  // enough.
  return document.version() != document.impl_->qpdf->getPDFVersion();
}

}  // namespace rz::pdf
