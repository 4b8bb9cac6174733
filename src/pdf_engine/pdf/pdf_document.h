#pragma once
// A PDF document in memory: its objects, trailer and page tree, and writing it
// out. Parsing is lazy: objects are read from the source buffer when first
// touched, so a document keeps its source buffer alive.
//
// Every library failure surfaces as EngineError::pdf (or PasswordRequired),
// and every failure of the output sink as EngineError::Io.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payload/bytes.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/pdf/pdf_object.h"

namespace rz::pdf {

// The document is encrypted and the password given does not open it.
class PasswordRequired : public rz::engine::EngineError {
 public:
  explicit PasswordRequired(std::string message) : EngineError(Kind::Pdf, std::move(message)) {}
};

// The document goes past one of the limits below. Loading stops at once: no
// other reading of the same file would do better.
class LimitExceeded : public rz::engine::EngineError {
 public:
  explicit LimitExceeded(std::string message) : EngineError(Kind::InvalidOperation, std::move(message)) {}
};

// Page trees deeper than this, and documents with more pages, are refused.
inline constexpr std::size_t kMaxPageTreeDepth = 100'000;
inline constexpr std::size_t kMaxPages = 1'000'000;

struct ParseOptions {
  std::string password;  // UTF-8; tried as given, then in PDFDocEncoding
  bool attempt_recovery = false;  // let the library rebuild a broken cross-reference table
  // Open a document whose user password is unknown, with a dummy key: its page
  // tree and boxes read fine, but its strings and streams are garbage and the
  // document must not be saved. Only for reading page geometry.
  bool structure_only = false;
  // When no catalog can be read, give the document a new one over its objects
  // of type Page (the loader's last resort, as other readers do).
  bool rebuild_catalog = false;
};

struct EncryptionInfo {
  bool encrypted = false;
  int revision = 0;  // R of the standard security handler
  int version = 0;   // V
  std::int64_t permissions = 0;  // P
};

// Standard security handler, revision 6 (AES-256).
struct Encryption {
  std::string user_password;
  std::string owner_password;
  bool allow_print = true;
  bool allow_copy = true;
  bool allow_modify = true;
};

struct WriteOptions {
  enum class ObjectStreams { Preserve, Disable, Generate };
  ObjectStreams object_streams = ObjectStreams::Preserve;
  // Flate-compress streams that have no filter (content, fonts ...).
  bool compress_streams = true;
  // Decompress and compress again streams that are already Flate-compressed.
  bool recompress_flate = false;
  // Keep the encryption the document was read with (the default for edits).
  bool preserve_encryption = true;
  std::optional<Encryption> encrypt;
  // Write objects uncompressed and readable (tests and debugging only).
  bool readable = false;
};

// Why a document whose attachments alone are encrypted cannot be saved
// encrypted anew or decrypted.
extern const char* const kAttachmentsLockedMessage;

class PdfDocument {
 public:
  // Parses `length` bytes of `data` starting at `offset`. Throws
  // PasswordRequired or EngineError::pdf. The buffer is kept alive by the document.
  static PdfDocument parse(std::shared_ptr<const Bytes> data, std::size_t offset, std::size_t length,
                           const ParseOptions& options = {});
  // A new document with an empty page tree (catalog and a root Pages node).
  static PdfDocument create(std::string_view version = "1.5");

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  PdfObject trailer() const;
  PdfObject catalog() const;
  // The object the catalog's Pages entry names (null when missing).
  PdfObject pages_root() const;

  // The object with that id, or the null object when there is none.
  PdfObject object(PdfObjectId id) const;
  // Stores a direct object as a new indirect object and returns the indirect handle.
  PdfObject add_object(const PdfObject& direct);
  // A new indirect stream with unfiltered `data`, and the given dictionary
  // entries (Length is managed by the writer).
  PdfObject new_stream(std::string data, const PdfObject& dictionary = PdfObject::dictionary());
  void replace_object(PdfObjectId id, const PdfObject& direct);
  std::uint32_t max_object_number() const;
  // Whether the file read holds objects inside object streams.
  bool has_object_streams() const;
  // Every indirect object of the document (parses the whole file).
  std::vector<PdfObject> all_objects() const;

  // The page map: pages in order, walking the tree from the catalog. A tree
  // that is unsound (a loop, a page object listed twice, whose repeat became
  // a copy, a kid that is no dictionary, a root that is no node) or very deep
  // was made flat when the document was parsed, its pages carrying what they
  // inherited; a damaged tree without pages was replaced by the Page objects
  // that have content (or, when none has, by every Page object).
  std::vector<PdfObject> pages() const;
  std::size_t page_count() const;
  // Makes `pages` the whole page list: every page directly under the root
  // Pages node (Kids, Count, Parent). Attributes the pages inherited must have
  // been copied onto them first.
  void set_page_list(const std::vector<PdfObject>& pages);
  // Call after changing the page tree by hand, so pages() reads it again.
  void page_tree_changed();

  // Copies an object of another document, with everything it refers to, into
  // this one; returns the indirect copy. Copies from one source document keep
  // sharing what they shared (a resource used by two pages is copied once).
  PdfObject import_object(const PdfDocument& source, const PdfObject& foreign);

  // The header version ("1.7"), or the version set by set_version().
  std::string version() const;
  // Raises the version written on save (never lowers it).
  void raise_version(std::string_view version);
  EncryptionInfo encryption() const;
  // The document was opened with a password key of its own (structure_only).
  bool structure_only() const;
  // How many problems the library has met in the file so far (it reads lazily,
  // so touching more objects can add more): damage it repaired, or objects it
  // could not read and treats as null.
  std::size_t problem_count() const;
  // Only its attachments are encrypted (strings and streams use the Identity
  // filter) and their password was not given: pages and text read as usual,
  // and the document is written with its encryption dictionary and its
  // attachments' encrypted bytes as they were. It cannot be written
  // decrypted nor encrypted anew (EngineError::pdf, kAttachmentsLockedMessage).
  bool attachments_only() const;
  // From now on objects read for the first time are repaired by the library
  // where they need it (a stream whose Length is wrong, an object that is not
  // where the table says), as the library's own rewrite reads them, instead
  // of being read as null.
  void repair_later_reads();

  // Serialises the document. Failures of the sink are EngineError::Io.
  Bytes write_to_bytes(const WriteOptions& options = {}) const;
  void write_to_fd(int fd, const WriteOptions& options = {}) const;

 private:
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  static std::optional<PdfDocument> open_attachments_only(const std::shared_ptr<const Bytes>& source,
                                                          const char* start, std::size_t length,
                                                          const ParseOptions& options);
  // What `options` become for this document; throws when it cannot be
  // written so.
  WriteOptions writable_options(const WriteOptions& options) const;
  std::unique_ptr<Impl> impl_;
  friend struct DocumentAccess;
};

}  // namespace rz::pdf
