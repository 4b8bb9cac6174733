#include "pdf_engine/document/page_text.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"

namespace rz::engine {
namespace {

void quiet(const std::string&, void*) {}

std::unique_ptr<poppler::document> open_for_text(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  return std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
}

std::string page_text(const poppler::document& document, int index, TextLayout layout) {
  std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) return "";
  const auto mode = layout == TextLayout::Physical ? poppler::page::physical_layout
                                                   : poppler::page::non_raw_non_physical_layout;
  const auto utf8 = page->text(poppler::rectf(), mode).to_utf8();
  std::string text(utf8.begin(), utf8.end());
  // The library ends every page with a page break; each text is one page already.
  if (!text.empty() && text.back() == '\f') text.pop_back();
  return text;
}

}  // namespace

std::vector<std::string> extract_page_texts_bytes(std::span<const std::uint8_t> bytes, TextLayout layout) {
  static std::once_flag silenced;
  std::call_once(silenced, [] { poppler::set_debug_error_function(quiet, nullptr); });

  // Our own loader decides what counts as a document, with the same errors and
  // repairs as every other tool, and the page count the page shows; the text
  // comes from the same reading the edits save.
  LoadedFrom from;
  PdfDocument loaded = load_document_bytes(bytes, "", &from);
  const std::size_t count = loaded.page_count();

  Bytes repaired;
  auto text_document =
      from.repaired ? nullptr : open_for_text(bytes.subspan(from.offset, std::min(from.length, bytes.size())));
  if (!text_document || text_document->is_locked() ||
      static_cast<std::size_t>(text_document->pages()) != count) {
    // Read after repair (or read differently by the text library): the text
    // comes from the document as we understood it, when it can be written.
    // When it cannot, the text library reads the file as it is.
    try {
      repaired = save_document_to_bytes(loaded);
      text_document = open_for_text(repaired);
    } catch (const EngineError&) {
      if (!text_document) text_document = open_for_text(bytes.subspan(from.offset, bytes.size() - from.offset));
    }
  }

  std::vector<std::string> texts(count);
  if (!text_document || text_document->is_locked()) return texts;
  const int available = text_document->pages();
  for (std::size_t i = 0; i < count && static_cast<int>(i) < available; ++i) {
    try {
      texts[i] = page_text(*text_document, static_cast<int>(i), layout);
    } catch (const std::exception&) {
      texts[i].clear();
    }
  }
  return texts;
}

std::vector<std::string> extract_page_texts_here(const std::string& path, TextLayout layout) {
  const Bytes bytes = read_whole_file(path);
  return extract_page_texts_bytes(bytes, layout);
}

}  // namespace rz::engine
