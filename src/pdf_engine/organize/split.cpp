#include "pdf_engine/organize/split.h"

#include <charconv>
#include <filesystem>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/organize/page_tree.h"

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

// Each file is a fresh load of the input with only its pages kept.
std::string write_part(const Bytes& input, const std::filesystem::path& output,
                       const std::vector<std::uint32_t>& pages) {
  PdfDocument document = load_document_bytes(input);
  reorder_document_pages(document, pages);
  const std::string path = output.string();
  save_document_to_path(document, path);
  return path;
}

}  // namespace

std::vector<std::string> split_document(const std::string& input_path, const std::string& output_dir,
                                        const std::string& mode, const std::string& range_or_step) {
  const Bytes input = read_whole_file(input_path);
  const auto page_count = static_cast<std::uint32_t>(load_document_bytes(input).page_count());
  const std::string stem = split_stem(input_path);
  const std::filesystem::path folder(output_dir);

  std::vector<std::string> written;
  if (mode == "every_n") {
    const std::uint32_t step = parse_step(range_or_step);
    std::uint32_t part = 1;
    for (std::uint64_t first = 1; first <= page_count; ++part) {
      const std::uint64_t last = std::min<std::uint64_t>(first + step - 1, page_count);
      std::vector<std::uint32_t> pages;
      for (std::uint64_t n = first; n <= last; ++n) pages.push_back(static_cast<std::uint32_t>(n));
      const std::string name = stem + "_part" + std::to_string(part) + "_p" + std::to_string(first) + "-" +
                               std::to_string(last) + ".pdf";
      written.push_back(write_part(input, folder / name, pages));
      first = last + 1;
    }
    return written;
  }
  const auto pages = parse_page_ranges(range_or_step, page_count);
  written.push_back(write_part(input, folder / (stem + "_extracted.pdf"), pages));
  return written;
}

}  // namespace rz::engine
