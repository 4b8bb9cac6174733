#include "pdf_engine/document/info.h"

#include <algorithm>
#include <cmath>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/document/xmp_texts.h"
#include "pdf_engine/pdf/text_strings.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// The information dictionary, when the trailer's Info names one (by reference
// or, against the rule but seen in files, held directly).
PdfObject info_dictionary(const PdfDocument& document) {
  PdfObject info = document.trailer().get("Info");
  return info.is_dictionary() ? info : PdfObject();
}

// PDFDocEncoding when it holds the text, else UTF-16BE with its mark. A
// PDFDocEncoding form that is also valid UTF-8 would read back as UTF-8 (as
// files of earlier versions must), so such a text is written as UTF-16BE too.
PdfObject info_text_string(std::string_view utf8) {
  PdfObject encoded = PdfObject::text_string(utf8);
  const std::string bytes = encoded.string_bytes();
  const bool marked = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  const bool plain_ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (marked || plain_ascii || !is_valid_utf8(bytes)) return encoded;
  std::string utf16 = "\xFE\xFF";
  for (const char32_t c : utf8_to_u32(utf8)) {
    const auto unit = [&](char32_t u) {
      utf16 += static_cast<char>(u >> 8);
      utf16 += static_cast<char>(u & 0xFF);
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return PdfObject::string(utf16);
}

// The document's XMP packet repeats the texts; readers that prefer it would
// otherwise keep showing the old ones. A packet that cannot be read or
// followed stays as it was.
void update_xmp_texts(PdfDocument& document, const rz::payload::UpdateMetadataInput& metadata) {
  PdfObject packet = document.catalog().get("Metadata");
  if (!packet.is_stream()) return;
  constexpr std::size_t kMaxPacket = 16 << 20;
  try {
    const XmpTexts texts{metadata.title, metadata.author, metadata.subject, metadata.keywords, kProducerLabel};
    if (auto updated = replace_xmp_texts(packet.stream_data(kMaxPacket), texts)) {
      packet.set_stream_data(std::move(*updated));
    }
  } catch (const EngineError&) {
  }
}

}  // namespace

const char* const kProducerLabel = "RovoziRov";

std::string decode_text_string(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
    return utf16_to_utf8(bytes.substr(2), true);
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return utf8_lossy(bytes.substr(3));
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return rz::pdf::pdf_doc_encoding_to_utf8(bytes);
}

std::string read_info_text(const PdfObject& info, std::string_view key) {
  const PdfObject value = info.get(key);
  if (!value.is_string()) return "";
  return decode_text_string(value.string_bytes());
}

std::string info_file_name(std::string_view path) {
  // The last named component: trailing separators and "." steps do not name one.
  std::string_view rest = path;
  for (;;) {
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const auto slash = rest.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (last == "." && slash != std::string_view::npos) {
      rest = rest.substr(0, slash);
      continue;
    }
    if (last.empty() || last == "." || last == "..") return "Untitled.pdf";
    return utf8_lossy(last);
  }
}

rz::payload::PdfInfoResult read_document_info(const std::string& path) {
  rz::payload::PdfInfoResult result;
  result.path = path;
  result.file_size = file_size(path);
  result.file_name = info_file_name(path);

  Bytes bytes = read_whole_file(path);
  bool locked = false;
  PdfDocument document = [&] {
    try {
      return load_document_bytes(bytes);
    } catch (const rz::pdf::PasswordRequired&) {
      // Still answer what the unencrypted structure tells: pages and sizes.
      locked = true;
      return load_document_structure_only(std::move(bytes));
    }
  }();

  const auto pages = document.pages();
  result.page_count = static_cast<std::uint32_t>(pages.size());
  result.pdf_version = document.version();
  result.is_encrypted = locked || document.encryption().encrypted;
  result.page_dimensions.reserve(pages.size());
  for (const auto& page : pages) {
    const PageBox box = page_media_box(page);
    result.page_dimensions.push_back({std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0)});
  }
  if (!locked) {
    const PdfObject info = info_dictionary(document);
    result.title = read_info_text(info, "Title");
    result.author = read_info_text(info, "Author");
    result.subject = read_info_text(info, "Subject");
    result.keywords = read_info_text(info, "Keywords");
    result.creator = read_info_text(info, "Creator");
    result.producer = read_info_text(info, "Producer");
  }
  return result;
}

void write_document_info(const std::string& input_path, const std::string& output_path,
                         const rz::payload::UpdateMetadataInput& metadata) {
  PdfDocument document = load_document_file(input_path);
  PdfObject trailer = document.trailer();
  PdfObject info = trailer.get("Info");
  if (!info.is_dictionary() || !info.is_indirect()) {
    // A missing or broken entry gets a new dictionary; one held directly is
    // moved into its own object with all its entries (Creator, dates ...).
    PdfObject fresh = info.is_dictionary() ? info.copy() : PdfObject::dictionary();
    info = document.add_object(fresh);
    trailer.set("Info", info);
  }
  info.set("Title", info_text_string(metadata.title));
  info.set("Author", info_text_string(metadata.author));
  info.set("Subject", info_text_string(metadata.subject));
  info.set("Keywords", info_text_string(metadata.keywords));
  info.set("Producer", info_text_string(kProducerLabel));
  update_xmp_texts(document, metadata);
  save_document_to_path(document, output_path);
}

}  // namespace rz::engine
