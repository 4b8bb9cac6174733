#include "pdf_engine/document/page_text.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <mutex>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_attributes.h"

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

// The quarter turn (clockwise) in which most characters of a turned page run
// as the page is shown: 0 when its text reads left to right, 1 when it runs
// down the page (upright text on a page turned a quarter clockwise).
int shown_text_turn(const poppler::document& document, int index) {
  std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page || page->orientation() == poppler::page::portrait) return 0;
  std::array<std::size_t, 4> chars{};
  for (const poppler::text_box& box : page->text_list()) {
    const int turn = box.rotation();
    if (turn >= 0 && turn < 4) chars[static_cast<std::size_t>(turn)] += box.text().size();
  }
  int turn = 0;
  for (int k = 1; k < 4; ++k) {
    if (chars[static_cast<std::size_t>(k)] > chars[static_cast<std::size_t>(turn)]) turn = k;
  }
  return turn;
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

  // The text library reads a page as it is shown. On a page turned so that
  // its text runs down, up or upside down, it orders the text's blocks
  // differently from the same page upright (a heading after a table's column);
  // such a page is read from a copy whose rotation is turned back so that its
  // text reads left to right, as a reader turning the page would read it.
  std::vector<int> turns(count, 0);
  bool any_turned = false;
  auto pages = loaded.pages();
  for (std::size_t i = 0; i < count && static_cast<int>(i) < available && i < pages.size(); ++i) {
    try {
      turns[i] = shown_text_turn(*text_document, static_cast<int>(i));
    } catch (const std::exception&) {
      turns[i] = 0;
    }
    if (turns[i] == 0 || !pages[i].is_dictionary()) continue;
    pages[i].set("Rotate", rz::pdf::PdfObject::integer((page_rotation(pages[i]) + 360 - 90 * turns[i]) % 360));
    any_turned = true;
  }
  Bytes upright_bytes;
  std::unique_ptr<poppler::document> upright_document;
  if (any_turned) {
    try {
      upright_bytes = save_document_to_bytes(loaded);
      upright_document = open_for_text(upright_bytes);
    } catch (const EngineError&) {
      upright_document.reset();
    }
    if (upright_document && (upright_document->is_locked() || upright_document->pages() != available))
      upright_document.reset();
  }

  for (std::size_t i = 0; i < count && static_cast<int>(i) < available; ++i) {
    const poppler::document& source = turns[i] != 0 && upright_document ? *upright_document : *text_document;
    try {
      texts[i] = page_text(source, static_cast<int>(i), layout);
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
