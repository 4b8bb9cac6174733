#include "pdf_engine/organize/split.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/page_tree.h"
#include "pdf_engine/organize/removed_pages.h"

namespace rz::engine {
namespace {

std::uint32_t parse_step(std::string_view text) {
  text = trim_unicode_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::uint32_t step = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, step);
  const bool digits_only = text.find_first_not_of("0123456789") == std::string_view::npos;
  if (text.empty() || !digits_only || error != std::errc() || stop != end) {
    throw EngineError::invalid("Step must be a positive integer");
  }
  if (step == 0) throw EngineError::invalid("Step must be >= 1");
  return step;
}

std::string split_stem(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "document";
  return p.stem().string();
}

struct Part {
  std::filesystem::path output;
  std::vector<std::uint32_t> pages;
};

// The input is loaded once. Each part in turn becomes its page list, is
// written, and is undone before the next: reading the whole input again for
// every part made splitting into single pages cost the square of the length.
// Parts are written in order and flushed to disk together; a failing part
// still leaves those before it in place, and none after it.
std::vector<std::string> write_parts(PdfDocument& document, const std::vector<Part>& parts) {
  if (parts.size() == 1) {
    reorder_document_pages(document, parts.front().pages);
    save_document_to_path(document, parts.front().output.string());
    return {parts.front().output.string()};
  }
  // Each part numbers its pages as extracting them alone would; the label
  // tree is read once here, and each part pays only for its own pages.
  const PageLabelRanges labels(document);
  write_inherited_attributes_onto_pages(document);
  const std::vector<rz::pdf::PdfObject> all = document.pages();
  PageIndex index(document, all);
  // Keeping object streams makes the writer go through the input's whole
  // cross-reference table for every part; without any to keep, turning them
  // off writes the same file at the cost of the part alone.
  rz::pdf::WriteOptions options;
  if (!document.has_object_streams()) options.object_streams = rz::pdf::WriteOptions::ObjectStreams::Disable;
  std::vector<std::string> written;
  written.reserve(parts.size());
  FileBatch files;
  try {
    const auto pages_of = [&](const Part& part) {
      std::vector<rz::pdf::PdfObject> kept;
      kept.reserve(part.pages.size());
      for (const std::uint32_t number : part.pages) kept.push_back(all[number - 1]);
      return kept;
    };
    // What the pages of coming parts draw is parsed on other threads, a
    // batch of parts ahead of the one being written; parts are still
    // written one by one, in order.
    constexpr std::size_t kPartsAhead = 64;
    std::size_t read_ahead = 0;
    const auto read_next_batch = [&] {
      std::vector<std::vector<rz::pdf::PdfObject>> coming;
      for (const std::size_t end = std::min(parts.size(), read_ahead + kPartsAhead); read_ahead < end;
           ++read_ahead)
        coming.push_back(pages_of(parts[read_ahead]));
      if (!coming.empty()) index.read_ahead(coming);
    };
    read_next_batch();
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const Part& part = parts[p];
      if (p % kPartsAhead == 0) read_next_batch();
      rz::pdf::EditJournal journal;
      const std::vector<rz::pdf::PdfObject> kept = pages_of(part);
      document.set_page_list(kept);
      labels.write(document, origins_of_page_numbers(part.pages));
      forget_pages_outside(document, index, kept);
      clean_trailer_before_save(document);
      files.add(part.output.string(), [&](int fd) { document.write_to_fd(fd, options); });
      journal.undo();
      written.push_back(part.output.string());
    }
  } catch (...) {
    try {
      files.commit();
    } catch (...) {  // the part's own failure is the one to tell
    }
    throw;
  }
  files.commit();
  return written;
}

}  // namespace

std::vector<std::string> split_document(const std::string& input_path, const std::string& output_dir,
                                        const std::string& mode, const std::string& range_or_step,
                                        const std::string& name) {
  PdfDocument document = load_document_file(input_path);
  const auto page_count = static_cast<std::uint32_t>(document.page_count());
  const std::string stem = split_stem(name.empty() ? input_path : name);
  const std::filesystem::path folder(output_dir);

  std::vector<Part> parts;
  if (mode == "every_n") {
    const std::uint32_t step = parse_step(range_or_step);
    std::uint32_t index = 1;
    for (std::uint64_t first = 1; first <= page_count; ++index) {
      const std::uint64_t last = std::min<std::uint64_t>(first + step - 1, page_count);
      Part part;
      for (std::uint64_t n = first; n <= last; ++n) part.pages.push_back(static_cast<std::uint32_t>(n));
      part.output = folder / (stem + "_part" + std::to_string(index) + "_p" + std::to_string(first) + "-" +
                              std::to_string(last) + ".pdf");
      parts.push_back(std::move(part));
      first = last + 1;
    }
  } else {
    parts.push_back(Part{folder / (stem + "_extracted.pdf"), parse_page_ranges(range_or_step, page_count)});
  }
  return write_parts(document, parts);
}

}  // namespace rz::engine
