#include "pdf_engine/convert/helper_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/process/child_process.h"

namespace rz::engine {
namespace {

using platform::ChildOutcome;

constexpr auto kLibreOfficeDeadline = std::chrono::seconds(120);
constexpr auto kBrowserDeadline = std::chrono::seconds(60);

bool non_empty_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::optional<std::string> libreoffice_program() {
  for (const char* name : {"soffice", "libreoffice"}) {
    if (auto found = platform::find_program(name)) return found;
  }
  return std::nullopt;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string file_url(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char ch : absolute_path) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c) || c == '/') {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

std::string absolute_input_path(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path given(path);
  const auto name = given.filename();
  if (name.empty()) return path;
  const auto folder = std::filesystem::canonical(std::filesystem::absolute(given, ec).parent_path(), ec);
  if (ec) return path;
  return (folder / name).string();
}

LibreOfficeRun run_libreoffice(const std::string& input, const std::string& out_folder,
                               const std::string& working_folder, std::string_view format,
                               std::string_view import_filter) {
  LibreOfficeRun run;
  run.deadline = platform::child_deadline(kLibreOfficeDeadline);
  const auto program = libreoffice_program();
  if (!program) {
    run.status = LibreOfficeRun::Status::NotFound;
    return run;
  }
  platform::ChildCall call;
  call.program = *program;
  call.working_folder = working_folder;
  call.deadline = run.deadline;
  call.arguments = {"-env:UserInstallation=" + file_url(working_folder + "/libreoffice"), "--headless",
                    "--norestore"};
  if (!import_filter.empty()) call.arguments.push_back("--infilter=" + std::string(import_filter));
  call.arguments.insert(call.arguments.end(), {"--convert-to", std::string(format), "--outdir", out_folder, input});

  const ChildOutcome outcome = platform::run_child(call);
  const std::string expected =
      out_folder + "/" + std::filesystem::path(input).stem().string() + "." + std::string(format);
  switch (outcome.end) {
    case ChildOutcome::End::NotFound:
      run.status = LibreOfficeRun::Status::NotFound;
      return run;
    case ChildOutcome::End::TimedOut:
      run.status = LibreOfficeRun::Status::TimedOut;
      return run;
    default:
      break;
  }
  if (outcome.exited_zero() && non_empty_file(expected)) {
    run.status = LibreOfficeRun::Status::Converted;
    run.output_path = expected;
    return run;
  }
  run.status = LibreOfficeRun::Status::Failed;
  run.detail = platform::last_output_line(outcome.output_tail);
  if (run.detail.empty()) {
    switch (outcome.end) {
      case ChildOutcome::End::NotStarted: run.detail = "it could not be started"; break;
      case ChildOutcome::End::Signalled: run.detail = "it was stopped by signal " + std::to_string(outcome.status); break;
      default:
        run.detail = outcome.status == 0 ? "it wrote no file" : "it ended with status " + std::to_string(outcome.status);
    }
  }
  return run;
}

std::string libreoffice_failure_text(const LibreOfficeRun& run, std::string_view extension) {
  switch (run.status) {
    case LibreOfficeRun::Status::NotFound:
      return "LibreOffice (soffice) was not found; it is needed for ." + std::string(extension) + " files";
    case LibreOfficeRun::Status::TimedOut:
      return "LibreOffice did not finish within " + std::to_string(run.deadline.count()) + " seconds";
    default:
      return "LibreOffice could not convert the file: " + run.detail;
  }
}

bool print_html_with_browser(const std::string& input, const std::string& output_path,
                             const std::string& working_folder) {
  const std::string url = file_url(input);
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const auto program = platform::find_program(name);
    if (!program) continue;
    platform::ChildCall call;
    call.program = *program;
    call.working_folder = working_folder;
    call.deadline = platform::child_deadline(kBrowserDeadline);
    call.arguments = {"--headless=new", "--disable-gpu", "--no-pdf-header-footer"};
    // Outside HTML keeps the browser's sandbox; Chromium refuses to start as
    // root unless it is switched off.
    if (::geteuid() == 0) call.arguments.push_back("--no-sandbox");
    call.arguments.insert(call.arguments.end(), {"--user-data-dir=" + working_folder + "/chromium", "--no-first-run",
                                                 "--print-to-pdf=" + output_path, url});
    ::unlink(output_path.c_str());  // nothing left over from a browser tried before
    const ChildOutcome outcome = platform::run_child(call);
    if (outcome.exited_zero() && non_empty_file(output_path)) return true;
  }
  ::unlink(output_path.c_str());
  return false;
}

}  // namespace rz::engine
