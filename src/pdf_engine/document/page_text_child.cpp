// Page text in a child process: the helper program (rovozirov-page-text)
// reads the texts with the text library and writes them into a file of the
// call's working folder; this side starts it through the one child-process
// runner, with a deadline, and reads the file back.
//
// The file: 'T', a 64-bit count, then each text as a 64-bit length and its
// bytes; or 'E', the error's kind as one byte, then its message.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/document/page_text.h"
#include "platform/process/child_process.h"

#ifndef ROVOZIROV_PAGE_TEXT_HELPER
#define ROVOZIROV_PAGE_TEXT_HELPER ""
#endif

namespace rz::engine {
namespace {

constexpr std::string_view kHelperName = "rovozirov-page-text";
constexpr std::string_view kPhysical = "physical";
constexpr auto kUsualDeadline = std::chrono::seconds(120);
// The helper's exit status when it could not write its answer (a full disk,
// a file-size limit): its last output line is then the I/O error itself.
constexpr int kAnswerUnwritten = 3;

void put_number(Bytes& out, std::uint64_t value) {
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

Bytes encode_texts(const std::vector<std::string>& texts) {
  Bytes out{'T'};
  put_number(out, texts.size());
  for (const auto& text : texts) {
    put_number(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

Bytes encode_error(const EngineError& error) {
  Bytes out{'E', static_cast<std::uint8_t>(error.kind())};
  out.insert(out.end(), error.message().begin(), error.message().end());
  return out;
}

class Reader {
 public:
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  std::uint64_t number() {
    need(8);
    std::uint64_t value = 0;
    for (int k = 0; k < 8; ++k) value |= std::uint64_t{bytes_[at_++]} << (8 * k);
    return value;
  }
  std::string text(std::uint64_t size) {
    need(size);
    std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return value;
  }
  std::size_t left() const { return bytes_.size() - at_; }

 private:
  void need(std::uint64_t size) const {
    if (size > left()) throw EngineError::pdf("the page text helper's answer is cut short");
  }
  const Bytes& bytes_;
  std::size_t at_ = 0;
};

std::vector<std::string> decode(const Bytes& bytes) {
  if (bytes.empty()) throw EngineError::pdf("the page text helper gave no answer");
  if (bytes[0] == 'E' && bytes.size() >= 2 && bytes[1] <= static_cast<std::uint8_t>(EngineError::Kind::InvalidOperation)) {
    throw EngineError(static_cast<EngineError::Kind>(bytes[1]),
                      std::string(reinterpret_cast<const char*>(bytes.data() + 2), bytes.size() - 2));
  }
  if (bytes[0] != 'T') throw EngineError::pdf("the page text helper's answer cannot be read");
  Reader reader(bytes);
  (void)reader.text(1);
  const std::uint64_t count = reader.number();
  if (count > reader.left() / 8) throw EngineError::pdf("the page text helper's answer is cut short");
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::uint64_t k = 0; k < count; ++k) texts.push_back(reader.text(reader.number()));
  return texts;
}

// Beside the running program (an installed application), else where the
// build put it.
std::string helper_path() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto beside = self.parent_path() / kHelperName;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return ROVOZIROV_PAGE_TEXT_HELPER;
}

}  // namespace

std::chrono::seconds page_text_deadline() { return rz::platform::child_deadline(kUsualDeadline); }

std::vector<std::string> extract_page_texts(const std::string& path, TextLayout layout) {
  // Refused here as reading would refuse it (no such file, no regular file, a
  // NUL in the name), before anything is started.
  (void)file_size(path);
  const std::string helper = helper_path();
  if (helper.empty()) throw EngineError::io("The page text helper (" + std::string(kHelperName) + ") is missing");

  WorkingFolder folder("rovozirov_text_");
  rz::platform::ChildCall call;
  call.program = helper;
  call.arguments = {std::filesystem::absolute(path).string(), folder.file("texts")};
  if (layout == TextLayout::Physical) call.arguments.emplace_back(kPhysical);
  call.working_folder = folder.path();
  call.deadline = page_text_deadline();
  const auto outcome = rz::platform::run_child(call);
  switch (outcome.end) {
    case rz::platform::ChildOutcome::End::NotFound:
      throw EngineError::io("The page text helper (" + helper + ") is missing");
    case rz::platform::ChildOutcome::End::NotStarted:
      throw EngineError::io("The page text helper could not be started: " + os_error_text(outcome.start_error));
    case rz::platform::ChildOutcome::End::TimedOut:
      throw EngineError::invalid("Reading the document's text took longer than " +
                                 std::to_string(call.deadline.count()) +
                                 (call.deadline.count() == 1 ? " second" : " seconds") + "; it was stopped");
    case rz::platform::ChildOutcome::End::Signalled:
      throw EngineError::pdf("the page text helper stopped on signal " + std::to_string(outcome.status));
    case rz::platform::ChildOutcome::End::Exited:
      if (outcome.status != 0) {
        const std::string line = rz::platform::last_output_line(outcome.output_tail);
        if (outcome.status == kAnswerUnwritten && !line.empty()) throw EngineError::io(line);
        throw EngineError::pdf("the page text helper failed (exit status " + std::to_string(outcome.status) + ")" +
                               (line.empty() ? "" : ": " + line));
      }
      break;
  }
  return decode(read_whole_file(folder.file("texts")));
}

int page_text_helper_main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && argv[3] != kPhysical)) {
    std::fprintf(stderr, "usage: %s INPUT RESULT [physical]\n", argc > 0 ? argv[0] : "rovozirov-page-text");
    return 2;
  }
  const TextLayout layout = argc == 4 ? TextLayout::Physical : TextLayout::Reading;
  // A write past the file-size limit is an error to report, as it is in the
  // application, not the end of the helper.
  std::signal(SIGXFSZ, SIG_IGN);
  Bytes answer;
  try {
    answer = encode_texts(extract_page_texts_here(argv[1], layout));
  } catch (const EngineError& e) {
    answer = encode_error(e);
  } catch (const std::exception& e) {
    answer = encode_error(EngineError::pdf(e.what()));
  }
  try {
    write_working_file(argv[2], answer);
  } catch (const EngineError& e) {
    std::fprintf(stderr, "%s\n", e.message().c_str());
    return kAnswerUnwritten;
  }
  return 0;
}

}  // namespace rz::engine
