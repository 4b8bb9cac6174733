#include "pdf_engine/core/document_io.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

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

}  // namespace

const char* const kPasswordNeededMessage = "The document is protected by a password; it cannot be opened without it";

PdfDocument load_document(Bytes bytes, const std::string& password) {
  const auto data = std::make_shared<const Bytes>(std::move(bytes));
  ParseOptions options;
  options.password = password;
  try {
    return try_parse(data, 0, data->size(), options);
  } catch (const PasswordRequired&) {
    throw PasswordRequired(kPasswordNeededMessage);
  } catch (const EngineError&) {
  }

  const std::size_t start = find_header(*data);
  const std::span<const std::uint8_t> tail(data->data() + start, data->size() - start);
  auto markers = find_eof_markers(tail);
  std::reverse(markers.begin(), markers.end());
  if (markers.size() > kMaxPrefixAttempts) markers.resize(kMaxPrefixAttempts);

  std::string last_error;
  for (const std::size_t end : markers) {
    try {
      return try_parse(data, start, end, options);
    } catch (const PasswordRequired&) {
      throw PasswordRequired(kPasswordNeededMessage);
    } catch (const EngineError& e) {
      last_error = e.message();
    }
  }

  options.attempt_recovery = true;
  try {
    return try_parse(data, start, tail.size(), options);
  } catch (const PasswordRequired&) {
    throw PasswordRequired(kPasswordNeededMessage);
  } catch (const EngineError& e) {
    throw EngineError::pdf(e.message().empty() ? last_error : e.message());
  }
}

PdfDocument load_document_structure_only(Bytes bytes) {
  const auto data = std::make_shared<const Bytes>(std::move(bytes));
  ParseOptions options;
  options.structure_only = true;
  try {
    return try_parse(data, 0, data->size(), options);
  } catch (const EngineError&) {
    options.attempt_recovery = true;
    const std::size_t start = find_header(*data);
    return try_parse(data, start, data->size() - start, options);
  }
}

PdfDocument load_document_bytes(std::span<const std::uint8_t> bytes, const std::string& password) {
  return load_document(Bytes(bytes.begin(), bytes.end()), password);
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
