#include "pdf_engine/core/document_io.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/edit_save.h"
#include "pdf_engine/core/raw_names.h"
#include "pdf_engine/pdf/document_update.h"

namespace rz::engine {
namespace {

using rz::pdf::LimitExceeded;
using rz::pdf::ParseOptions;
using rz::pdf::PasswordRequired;

// Damaged files can hold many revisions; each attempt parses from the start.
constexpr std::size_t kMaxPrefixAttempts = 16;

std::size_t find_header(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto at = text.find("%PDF-");
  return at == std::string_view::npos ? 0 : at;
}

// Parses and checks that the catalog and the page list resolve: the library
// parses lazily, so a successful open alone proves little.
PdfDocument try_parse(const std::shared_ptr<const Bytes>& data, std::size_t offset, std::size_t length,
                      const ParseOptions& options) {
  auto document = PdfDocument::parse(data, offset, length, options);
  if (!document.catalog().is_dictionary()) throw EngineError::pdf("the document has no catalog");
  (void)document.page_count();
  return document;
}

// What a reading of the file holds: its pages, and how many of the pages'
// content streams it can read (a stream whose length needs recovering reads
// as nothing without repair, and its page would be saved blank).
struct Yield {
  std::size_t pages = 0;
  std::size_t readable = 0;
  std::size_t contents = 0;
  bool complete = false;  // every content stream read, and no problem met

  bool at_least(const Yield& other) const { return pages >= other.pages && readable >= other.readable; }
  bool better_than(const Yield& other) const {
    return at_least(other) && (pages > other.pages || readable > other.readable);
  }
};

Yield yield_of(const PdfDocument& document) {
  Yield y;
  try {
    const auto pages = document.pages();
    y.pages = pages.size();
    for (const auto& page : pages) {
      if (!page.has("Contents")) continue;
      const PdfObject contents = page.get("Contents");
      const auto entries = contents.is_array() ? contents.items() : std::vector<PdfObject>{contents};
      for (const auto& entry : entries) {
        ++y.contents;
        try {
          if (entry.is_stream()) ++y.readable;
        } catch (const EngineError&) {
        }
      }
    }
  } catch (const EngineError&) {
    return y;
  }
  y.complete = y.readable == y.contents && document.problem_count() == 0;
  return y;
}

struct Reading {
  PdfDocument document;
  Yield yield;
  LoadedFrom from;
};

// The library's refusal of a trailer whose /Encrypt is no dictionary, which
// other readers read as unencrypted.
constexpr std::string_view kEncryptNotDictionary = "/Encrypt in trailer dictionary is not a dictionary";

// One attempt; nothing when it fails. A document that needs a password stops
// the whole load.
std::optional<Reading> attempt(const std::shared_ptr<const Bytes>& data, std::size_t offset, std::size_t length,
                               const ParseOptions& options, std::string& error, bool& encrypt_not_dictionary) {
  try {
    PdfDocument document = try_parse(data, offset, length, options);
    const Yield yield = yield_of(document);
    return Reading{std::move(document), yield, {offset, length, options.attempt_recovery}};
  } catch (const PasswordRequired&) {
    throw PasswordRequired(kPasswordNeededMessage);
  } catch (const LimitExceeded&) {
    throw;  // no other reading of the same tree does better
  } catch (const EngineError& e) {
    if (!e.message().empty()) error = e.message();
    if (e.message().find(kEncryptNotDictionary) != std::string::npos) encrypt_not_dictionary = true;
    return std::nullopt;
  }
}

PdfDocument chosen(Reading reading, LoadedFrom* from) {
  if (from) *from = reading.from;
  // The reading is settled; what it reads later (the fonts and images an
  // edit writes) is repaired as the library's own rewrite would, not lost.
  reading.document.repair_later_reads();
  return std::move(reading.document);
}

}  // namespace

const char* const kPasswordNeededMessage = "The document is protected by a password; it cannot be opened without it";

namespace {

// An edit must never save less than the library's own repairing reading of
// the file holds. The exact reading of the whole file is taken when it is
// complete, or when the repaired one holds no more; a revision before a
// damaged update only when it holds more than the repaired reading, which
// otherwise shows the newest objects, as viewers do.
PdfDocument choose_reading(const std::shared_ptr<const Bytes>& data, const ParseOptions& options, LoadedFrom* from,
                           bool& encrypt_not_dictionary) {
  std::string error;
  auto whole = attempt(data, 0, data->size(), options, error, encrypt_not_dictionary);
  if (whole && whole->yield.complete) return chosen(std::move(*whole), from);

  const std::size_t start = find_header(*data);
  const std::size_t tail_size = data->size() - start;
  ParseOptions repairing = options;
  repairing.attempt_recovery = true;
  std::string repair_error;
  auto repaired = attempt(data, start, tail_size, repairing, repair_error, encrypt_not_dictionary);
  if (whole && (!repaired || whole->yield.at_least(repaired->yield))) return chosen(std::move(*whole), from);

  const std::span<const std::uint8_t> tail(data->data() + start, tail_size);
  auto markers = find_eof_markers(tail);
  std::reverse(markers.begin(), markers.end());
  if (markers.size() > kMaxPrefixAttempts) markers.resize(kMaxPrefixAttempts);
  for (const std::size_t end : markers) {
    auto prefix = attempt(data, start, end, options, error, encrypt_not_dictionary);
    if (!prefix) continue;
    if (!repaired || prefix->yield.better_than(repaired->yield)) return chosen(std::move(*prefix), from);
    break;  // the newest revision that parses holds no more than the repaired reading
  }
  if (repaired) return chosen(std::move(*repaired), from);
  throw EngineError::pdf(repair_error.empty() ? error : repair_error);
}

// The file with every /Encrypt key renamed (same length, so offsets hold):
// other readers treat an encryption entry that is no dictionary as absent.
constexpr std::string_view kEncryptKey = "/Encrypt";
constexpr std::string_view kEncryptKeyIgnored = "/NotUsed";

Bytes without_encrypt_keys(const Bytes& bytes) { return with_name_renamed(bytes, kEncryptKey, kEncryptKeyIgnored); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// "N G R" for the object whose header "N G obj" ends just before `end`.
std::optional<std::string> object_header_before(std::string_view text, std::size_t end) {
  std::size_t at = end;
  const auto number_before = [&]() -> std::optional<std::string_view> {
    while (at > 0 && is_space(text[at - 1])) --at;
    const std::size_t last = at;
    while (at > 0 && is_digit(text[at - 1])) --at;
    if (at == last || last - at > 10) return std::nullopt;
    return text.substr(at, last - at);
  };
  const auto generation = number_before();
  const auto number = generation ? number_before() : std::nullopt;
  if (!number) return std::nullopt;
  return std::string(*number) + " " + std::string(*generation) + " R";
}

// The reference of the last object in the file that says /Type /Catalog: a
// file whose trailer is lost still names its catalog there.
std::optional<std::string> last_catalog_reference(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  constexpr std::string_view kCatalog = "/Catalog";
  int tried = 0;
  for (auto at = text.rfind(kCatalog); at != std::string_view::npos && tried < 64;
       at = at == 0 ? std::string_view::npos : text.rfind(kCatalog, at - 1), ++tried) {
    if (!name_ends_at(text, at + kCatalog.size())) continue;
    std::size_t before = at;
    while (before > 0 && is_space(text[before - 1])) --before;
    if (before < 5 || text.substr(before - 5, 5) != "/Type") continue;
    // The object holding it: the nearest "obj" keyword before it, with no
    // "endobj" in between.
    for (auto obj = text.rfind("obj", before); obj != std::string_view::npos && obj > 0;
         obj = text.rfind("obj", obj - 1)) {
      if (obj >= 3 && text.substr(obj - 3, 3) == "end") break;
      if (!is_space(text[obj - 1])) continue;
      if (auto reference = object_header_before(text, obj)) return reference;
      break;
    }
  }
  return std::nullopt;
}

// When no reading holds a catalog, the file is read as other readers read
// it then: its cross-reference data ignored and rebuilt from the objects
// themselves, with a trailer naming the last catalog in the file added for a
// file that lost its own, and, when no catalog can be read at all, a new
// one over the objects of type Page. The reading exists only in the document.
std::optional<PdfDocument> rebuilt_reading(const Bytes& data, const ParseOptions& options, LoadedFrom* from) {
  const std::size_t start = find_header(data);
  const std::span<const std::uint8_t> tail(data.data() + start, data.size() - start);
  Bytes rebuilt = with_name_renamed(tail, "startxref", "startxre_");
  if (const auto catalog = last_catalog_reference(tail)) {
    const std::string trailer = "\ntrailer\n<< /Root " + *catalog + " >>\n";
    rebuilt.insert(rebuilt.end(), trailer.begin(), trailer.end());
  }
  ParseOptions repairing = options;
  repairing.attempt_recovery = true;
  repairing.rebuild_catalog = true;
  const auto buffer = std::make_shared<const Bytes>(std::move(rebuilt));
  try {
    PdfDocument document = try_parse(buffer, 0, buffer->size(), repairing);
    if (from) *from = {start, tail.size(), true};
    return document;
  } catch (const PasswordRequired&) {
    throw PasswordRequired(kPasswordNeededMessage);
  } catch (const LimitExceeded&) {
    throw;
  } catch (const EngineError&) {
    return std::nullopt;
  }
}

}  // namespace

namespace {

PdfDocument load_shared(const std::shared_ptr<const Bytes>& data, const std::string& password, LoadedFrom* from) {
  ParseOptions options;
  options.password = password;
  bool encrypt_not_dictionary = false;
  try {
    return choose_reading(data, options, from, encrypt_not_dictionary);
  } catch (const EngineError& failure) {
    if (failure.kind() != EngineError::Kind::Pdf || dynamic_cast<const PasswordRequired*>(&failure)) throw;

    if (encrypt_not_dictionary) {
      bool again = false;
      try {
        auto document =
            choose_reading(std::make_shared<const Bytes>(without_encrypt_keys(*data)), options, from, again);
        document.trailer().remove(kEncryptKeyIgnored.substr(1));
        rz::pdf::no_longer_its_source(document);
        return document;
      } catch (const EngineError&) {
      }
    }

    if (auto rebuilt = rebuilt_reading(*data, options, from)) return std::move(*rebuilt);
    throw;
  }
}

}  // namespace

PdfDocument load_document(Bytes bytes, const std::string& password, LoadedFrom* from) {
  return load_shared(std::make_shared<const Bytes>(std::move(bytes)), password, from);
}

PdfDocument load_held_document(std::shared_ptr<const Bytes> bytes) { return load_shared(bytes, "", nullptr); }

PdfDocument load_document_structure_only(Bytes bytes) {
  const auto data = std::make_shared<const Bytes>(std::move(bytes));
  ParseOptions options;
  options.structure_only = true;
  try {
    return try_parse(data, 0, data->size(), options);
  } catch (const LimitExceeded&) {
    throw;
  } catch (const EngineError&) {
    options.attempt_recovery = true;
    const std::size_t start = find_header(*data);
    return try_parse(data, start, data->size() - start, options);
  }
}

PdfDocument load_document_bytes(std::span<const std::uint8_t> bytes, const std::string& password,
                                LoadedFrom* from) {
  return load_document(Bytes(bytes.begin(), bytes.end()), password, from);
}

PdfDocument load_document_file(const std::string& path, const std::string& password) {
  return load_document(read_whole_file(path), password);
}

std::vector<std::size_t> find_eof_markers(std::span<const std::uint8_t> bytes) {
  std::vector<std::size_t> offsets;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (auto at = text.find("%%EOF"); at != std::string_view::npos; at = text.find("%%EOF", at + 1)) {
    offsets.push_back(at + 5);
  }
  return offsets;
}

void clean_trailer_before_save(PdfDocument& document) {
  auto trailer = document.trailer();
  for (const char* key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"}) {
    trailer.remove(key);
  }
}

void save_document_to_path(PdfDocument& document, const std::string& path, const rz::pdf::WriteOptions& options) {
  clean_trailer_before_save(document);
  replace_file_atomically(path, [&](int fd) { document.write_to_fd(fd, options); });
}

Bytes save_document_to_bytes(PdfDocument& document, const rz::pdf::WriteOptions& options) {
  clean_trailer_before_save(document);
  return document.write_to_bytes(options);
}


}  // namespace rz::engine
