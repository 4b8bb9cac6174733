#include "pdf_engine/organize/split.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/core/unicode.h"
#include "pdf_engine/organize/page_tree.h"
#include "platform/threads.h"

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

// Each file is a fresh load of the input with only its pages kept.
void write_part(const Bytes& input, const Part& part) {
  PdfDocument document = load_document_bytes(input);
  reorder_document_pages(document, part.pages);
  save_document_to_path(document, part.output.string());
}

// Parts share nothing but the input bytes, so they are written side by side,
// one document per thread. The first failing part's error is the one thrown.
std::vector<std::string> write_parts(const Bytes& input, const std::vector<Part>& parts) {
  const std::size_t workers =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(parts.size(), 1));
  std::vector<std::exception_ptr> errors(parts.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < parts.size();) {
      try {
        write_part(input, parts[i]);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // Helpers hold the count by value: the last one may still be leaving it as
  // this thread returns.
  struct Remaining {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t helpers = 0;
  };
  const auto remaining = std::make_shared<Remaining>();
  for (std::size_t w = 1; w < workers; ++w) {
    {
      std::lock_guard lock(remaining->mutex);
      ++remaining->helpers;
    }
    const int rc = rz::platform::start_detached_thread(std::size_t{16} << 20, [remaining, &work] {
      work();
      std::lock_guard lock(remaining->mutex);
      if (--remaining->helpers == 0) remaining->done.notify_all();
    });
    if (rc != 0) {  // fewer helpers: this thread takes the rest
      std::lock_guard lock(remaining->mutex);
      --remaining->helpers;
      break;
    }
  }
  work();
  {
    std::unique_lock lock(remaining->mutex);
    remaining->done.wait(lock, [&] { return remaining->helpers == 0; });
  }
  for (const auto& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  std::vector<std::string> written;
  written.reserve(parts.size());
  for (const auto& part : parts) written.push_back(part.output.string());
  return written;
}

}  // namespace

std::vector<std::string> split_document(const std::string& input_path, const std::string& output_dir,
                                        const std::string& mode, const std::string& range_or_step) {
  const Bytes input = read_whole_file(input_path);
  const auto page_count = static_cast<std::uint32_t>(load_document_bytes(input).page_count());
  const std::string stem = split_stem(input_path);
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
  return write_parts(input, parts);
}

}  // namespace rz::engine
