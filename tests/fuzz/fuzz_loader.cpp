// Any bytes as a document, the way the commands take them: loading, the page
// map and the attributes of each page, the information the window shows, the
// page text, and edits in memory (one keeping the tree's shape, one making it
// flat) whose results must load again with as many pages.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/document/info.h"
#include "pdf_engine/document/page_text.h"
#include "pdf_engine/organize/page_edits.h"

using rz::engine::EngineError;

namespace {

// The information command reads a path: the bytes go into a file that lives
// in memory only.
void document_information(std::span<const std::uint8_t> bytes) {
  const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) return;
  try {
    rz::engine::write_all(fd, bytes);
    (void)rz::engine::read_document_info("/proc/self/fd/" + std::to_string(fd));
  } catch (const EngineError&) {
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::size_t page_count = 0;
  try {
    auto document = rz::engine::load_document_bytes(bytes);
    const auto pages = document.pages();
    page_count = pages.size();
    for (std::size_t i = 0; i < pages.size() && i < 64; ++i) {
      (void)rz::engine::page_media_box(pages[i]);
      (void)rz::engine::page_crop_box(pages[i]);
      (void)rz::engine::page_rotation(pages[i]);
      (void)rz::engine::page_resources(pages[i]);
    }
  } catch (const EngineError&) {
    return 0;
  }

  document_information(bytes);
  try {
    (void)rz::engine::extract_page_texts_bytes(bytes);
  } catch (const EngineError&) {
  }

  try {
    const auto turned = rz::engine::rotate_pages_bytes(rz::Bytes(bytes.begin(), bytes.end()), {1}, 90);
    if (rz::engine::load_document_bytes(turned).page_count() != page_count) std::abort();
  } catch (const EngineError&) {
  }
  if (page_count == 0 || page_count > 256) return 0;
  try {
    std::vector<std::uint32_t> order(page_count);
    for (std::size_t i = 0; i < page_count; ++i) order[i] = static_cast<std::uint32_t>(i + 1);
    const auto reordered = rz::engine::reorder_pages_bytes(rz::Bytes(bytes.begin(), bytes.end()), order);
    if (rz::engine::load_document_bytes(reordered).page_count() != page_count) std::abort();
  } catch (const EngineError&) {
  }
  return 0;
}
