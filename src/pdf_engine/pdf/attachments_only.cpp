// Documents whose encryption covers only their attached files (the crypt
// filters of streams and strings are Identity, attachments have their own).
// Without the attachments' password nothing else needs a key: such a
// document is read with its /Encrypt out of the library's sight, and written
// with it back in place and the attachments' bytes untouched, so they stay
// encrypted as they were.

#include <string_view>

#include "pdf_engine/core/raw_names.h"
#include "pdf_engine/pdf/pdf_document.h"
#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

// As long as the names they stand for, so no offset in the file moves. The
// library would drop the document's /Encrypt from what it writes, and a
// /Crypt from every filter list (the bytes behind it stay encrypted).
constexpr std::string_view kEncryptKey = "/Encrypt";
constexpr std::string_view kEncryptKeyKept = "/QvCrypt";
constexpr std::string_view kCryptFilter = "/Crypt";
constexpr std::string_view kCryptFilterKept = "/QvCry";

}  // namespace

Bytes with_encryption_kept(const char* start, std::size_t length) {
  Bytes bytes(reinterpret_cast<const std::uint8_t*>(start), reinterpret_cast<const std::uint8_t*>(start) + length);
  rz::engine::rename_names_in(bytes, 0, bytes.size(), kEncryptKey, kEncryptKeyKept);
  rz::engine::rename_names_in(bytes, 0, bytes.size(), kCryptFilter, kCryptFilterKept);
  return bytes;
}

bool encrypts_only_attachments(QPDF& opened) {
  auto encrypt = opened.getTrailer().getKey("/Encrypt");
  if (!encrypt.isDictionary()) return false;
  const auto identity = [&](const char* key) {
    // Absent means Identity for the crypt-filter versions.
    return !encrypt.hasKey(key) || encrypt.getKey(key).isNameAndEquals("/Identity");
  };
  auto version = encrypt.getKey("/V");
  return version.isInteger() && version.getIntValue() >= 4 && identity("/StmF") && identity("/StrF");
}

namespace {

bool has_crypt_filter(QPDFObjectHandle dictionary) {
  const std::string name(kCryptFilterKept);
  auto filter = dictionary.getKey("/Filter");
  if (filter.isNameAndEquals(name)) return true;
  if (!filter.isArray()) return false;
  for (auto& item : filter.aitems()) {
    if (item.isNameAndEquals(name)) return true;
  }
  return false;
}

void keep_as_stored(QPDFObjectHandle stream) {
  if (stream.isStream()) stream.setFilterOnWrite(false);
}

// Embedded-file dictionaries name their streams in /EF, where the streams need no
// /Type; they may sit directly inside other objects. `object` is an indirect
// object (depth 0) or something held directly inside one.
void keep_files_named_in(QPDFObjectHandle object, int depth) {
  if (depth > 32 || (depth > 0 && object.isIndirect())) return;
  if (object.isArray()) {
    for (auto& item : object.aitems()) keep_files_named_in(item, depth + 1);
    return;
  }
  if (!object.isDictionary()) return;
  auto files = object.getKey("/EF");
  if (files.isDictionary()) {
    for (auto& [key, value] : files.ditems()) keep_as_stored(value);
  }
  for (auto& [key, value] : object.ditems()) keep_files_named_in(value, depth + 1);
}

}  // namespace

void keep_attachments_as_stored(QPDF& qpdf) {
  for (auto& object : qpdf.getAllObjects()) {
    if (!object.isStream()) {
      keep_files_named_in(object, 0);
      continue;
    }
    auto dictionary = object.getDict();
    if (dictionary.getKey("/Type").isNameAndEquals("/EmbeddedFile") || has_crypt_filter(dictionary)) {
      keep_as_stored(object);
    }
  }
}

EncryptionInfo kept_encryption(QPDF& qpdf) {
  EncryptionInfo info;
  auto encrypt = qpdf.getTrailer().getKey(std::string(kEncryptKeyKept));
  if (!encrypt.isDictionary()) return info;
  const auto integer = [&](const char* key) {
    auto value = encrypt.getKey(key);
    return value.isInteger() ? value.getIntValue() : 0;
  };
  info.encrypted = true;
  info.revision = static_cast<int>(integer("/R"));
  info.version = static_cast<int>(integer("/V"));
  info.permissions = integer("/P");
  return info;
}

void restore_kept_encryption(Bytes& out, QPDF& qpdf, QPDFWriter& writer) {
  // Stream dictionaries are written as they are (never inside an object
  // stream), from the offset the written table gives to the stream keyword.
  const auto written = writer.getWrittenXRefTable();
  const std::string_view text(reinterpret_cast<const char*>(out.data()), out.size());
  for (auto& object : qpdf.getAllObjects()) {
    if (!object.isStream() || !has_crypt_filter(object.getDict())) continue;
    const auto entry = written.find(writer.getRenumberedObjGen(object.getObjGen()));
    if (entry == written.end() || entry->second.getType() != 1) continue;
    const auto from = static_cast<std::size_t>(entry->second.getOffset());
    const auto to = text.find(">>\nstream\n", from);
    if (to == std::string_view::npos) continue;
    rz::engine::rename_names_in(out, from, to, kCryptFilterKept, kCryptFilter);
  }
  // The trailer, written last, names the encryption dictionary again.
  if (!rz::engine::rename_last_name(out, kEncryptKeyKept, kEncryptKey)) {
    throw rz::engine::EngineError::pdf("the encryption dictionary of the attachments was lost");
  }
}

}  // namespace rz::pdf
