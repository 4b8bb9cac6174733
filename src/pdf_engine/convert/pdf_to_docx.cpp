#include "pdf_engine/convert/pdf_to_docx.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "pdf_engine/convert/helper_programs.h"
#include "pdf_engine/convert/page_pictures.h"
#include "pdf_engine/convert/reflow_text.h"
#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/document/page_text.h"

namespace rz::engine {
namespace {

// A page with less text than this that is not blank is a picture (a scan, a
// drawing): this route would lose it, while the interface's own document
// keeps it as one.
constexpr std::size_t kMinPageCharacters = 12;
// Glyphs the text library could not map come out as control characters or
// private-use marks; past this share of a page the text is not the page's.
constexpr double kMaxUnreadableShare = 0.1;
// Share of each page's words that must come back from Writer's document in
// the same order.
constexpr double kMinWordOrderMatch = 0.9;
constexpr zip_uint64_t kDocumentPartLimit = zip_uint64_t{256} << 20;

bool is_zip_package(const Bytes& data) {
  static constexpr std::uint8_t kLocalHeader[] = {'P', 'K', 3, 4};
  return data.size() > sizeof kLocalHeader && std::equal(kLocalHeader, kLocalHeader + 4, data.begin());
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// word/document.xml of the package at `path`; nothing when it is missing,
// unreadable or larger than any document this route writes.
std::optional<std::string> document_part(const std::string& path) {
  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!archive) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive.get(), "word/document.xml", 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kDocumentPartLimit) {
    return std::nullopt;
  }
  std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen(archive.get(), "word/document.xml", 0));
  if (!member) return std::nullopt;
  std::string xml(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t got = 0;
  while (got < st.size) {
    const zip_int64_t n = zip_fread(member.get(), xml.data() + got, st.size - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<zip_uint64_t>(n);
  }
  return xml;
}

// Writer's document is one a reader can follow: the same number of pages,
// each holding its page's words in their order.
bool follows_the_pages(const std::string& docx_path, const std::vector<std::vector<std::string>>& pages) {
  const auto xml = document_part(docx_path);
  if (!xml) return false;
  const std::vector<std::string> written = wordprocessing_page_texts(*xml);
  if (written.size() != pages.size()) return false;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::vector<std::string> expected;
    for (const std::string& paragraph : pages[i]) {
      for (auto& word : words_of(paragraph)) expected.push_back(std::move(word));
    }
    if (word_order_match(expected, words_of(written[i])) < kMinWordOrderMatch) return false;
  }
  return true;
}

// Every page's size as a reader shows it (its crop box, turned by its
// rotation), in inches; nothing when the document does not load here.
std::vector<PageSizeIn> shown_page_sizes(std::span<const std::uint8_t> pdf_bytes) {
  std::vector<PageSizeIn> sizes;
  try {
    PdfDocument document = load_document_bytes(pdf_bytes);
    for (const auto& page : document.pages()) {
      const PageBox box = page_crop_box(page);
      const bool turned = page_rotation(page) % 180 == 90;
      const double width = box.width() / 72.0, height = box.height() / 72.0;
      sizes.push_back(turned ? PageSizeIn{height, width} : PageSizeIn{width, height});
    }
  } catch (const EngineError&) {
    sizes.clear();
  }
  return sizes;
}

}  // namespace

bool pdf_bytes_to_docx_via_office(std::span<const std::uint8_t> pdf_bytes, const std::string& output_path) {
  const WorkingFolder folder("rovozirov_pdf2docx_");
  const std::string source = folder.file("source.pdf");
  write_working_file(source, pdf_bytes);

  // LibreOffice's own PDF import gives one text frame per line, all anchored
  // on the first page: nothing a reader can follow or edit. The text library
  // reads each page in reading order (columns one after the other), and
  // Writer turns those paragraphs, a page break before each page, into DOCX.
  std::vector<std::string> texts;
  try {
    texts = extract_page_texts(source);
  } catch (const EngineError&) {
    return false;  // unreadable here: the interface reads it its own way
  }
  if (texts.empty()) return false;
  std::vector<std::vector<std::string>> pages;
  pages.reserve(texts.size());
  for (const std::string& text : texts) {
    std::size_t readable = 0, unreadable = 0;
    const std::string kept = readable_page_text(text, readable, unreadable);
    if (static_cast<double>(unreadable) > kMaxUnreadableShare * static_cast<double>(readable + unreadable)) {
      return false;
    }
    // A blank page (a separator in a book) stays an empty page.
    if (readable < kMinPageCharacters && (readable > 0 || !page_is_blank(source, folder.path(), pages.size() + 1))) {
      return false;
    }
    pages.push_back(page_paragraphs(kept));
  }

  const std::string flowing = folder.file("source.fodt");
  const std::string document =
      flat_text_document(pages, page_pictures(source, folder.path(), pages.size()), shown_page_sizes(pdf_bytes));
  write_working_file(flowing, std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()));
  const LibreOfficeRun run = run_libreoffice(flowing, folder.path(), folder.path(), "docx");
  if (run.status != LibreOfficeRun::Status::Converted) return false;
  try {
    const Bytes written = read_whole_file(run.output_path);
    if (!is_zip_package(written) || !follows_the_pages(run.output_path, pages)) return false;
    replace_file_atomically(output_path, written);
  } catch (const EngineError&) {
    return false;  // the copy failed: the target is as it was
  }
  return true;
}

}  // namespace rz::engine
