/*
 * Runs LibreOffice or a browser as a child process and decides from its exit status and the file
 * it leaves whether the conversion worked. Both runners find a program, list what it may read, add
 * network limits, run it under a deadline and check the output. Where no sandbox is available, the
 * settings from helper_lockdown take its place. The RefusingPort in each runner is a local
 * declared before the child runs, because it has to outlive that child. LibreOffice results keep
 * their reason for a later message, while the browser route reports only success or failure.
 */
#include "pdf_engine/convert/helper_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "pdf_engine/convert/file_to_pdf.h"
#include "pdf_engine/convert/helper_lockdown.h"
#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/files.h"
#include "platform/process/child_process.h"

namespace rz::engine {
namespace {

using platform::ChildOutcome;

constexpr auto kLibreOfficeDeadline = std::chrono::seconds(120);
constexpr auto kBrowserDeadline = std::chrono::seconds(60);

// The size test rejects an empty file left by a program that stopped before writing.
bool non_empty_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The first name found wins.
std::optional<std::string> libreoffice_program() {
  for (const char* name : {"soffice", "libreoffice"}) {
    if (auto found = platform::find_program(name)) return found;
  }
  return std::nullopt;
}

// Past this many files beside the input, the program reads the input alone
// (each file is one mount in the sandbox, and one entry of its command line).
constexpr std::size_t kMaxFilesBeside = 1000;

// What a program converting `input` may read: the input (followed where it
// is a link: the user chose it) and the regular files beside it in its
// folder; not the folders below (in a home folder, ".ssh" is one) nor links
// beside it, which could lead anywhere.
platform::Confinement confinement_for(const std::string& input) {
  platform::Confinement confinement;
  const std::filesystem::path path(input);
  std::error_code ec;
  const auto target = std::filesystem::canonical(path, ec);
  if (!ec) confinement.readable.push_back(target.string());
  // A linked input is listed under both its target and its given name. If it could not be
  // resolved, the target is empty, so the given name alone is listed.
  if (target != path) confinement.readable.push_back(input);
  std::vector<std::string> beside;
  for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so one entry that cannot be examined is skipped without ending the
    // walk.
    std::error_code type_error;
    // The link test is needed because is_regular_file follows links and would accept one that
    // leads to a file elsewhere.
    if (!it->is_symlink(type_error) && it->is_regular_file(type_error) && it->path() != path) {
      beside.push_back(it->path().string());
    }
    // One entry past the limit is enough to know the answer, so a huge folder is not read to its
    // end.
    if (beside.size() > kMaxFilesBeside) break;
  }
  // All or nothing: 1000 neighbours are all listed, 1001 or a failed walk give none, and the input
  // itself stays readable either way.
  if (!ec && beside.size() <= kMaxFilesBeside) {
    confinement.readable.insert(confinement.readable.end(), beside.begin(), beside.end());
  }
  return confinement;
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
    // Unsigned, because a byte above 0x7F could be negative as a char and would index outside the
    // digit table.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c) || c == '/') {
      url += ch;
    } else {
      // Works on bytes, not characters, so a two-byte UTF-8 letter such as C3 A9 becomes "%C3%A9".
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
  // Only the folder is resolved. The last name is kept even if it is a link, because the output is
  // named after it: "report.docx" linked to "x1.docx" must still give "report.pdf".
  const auto folder = std::filesystem::canonical(std::filesystem::absolute(given, ec).parent_path(), ec);
  if (ec) return path;
  return (folder / name).string();
}

LibreOfficeRun run_libreoffice(const std::string& input, const std::string& out_folder,
                               const std::string& working_folder, std::string_view format,
                               std::string_view import_filter) {
  LibreOfficeRun run;
  // Set before any return, so the time-out message can quote the limit that was really used.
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
  call.confinement = confinement_for(input);
  const std::string profile = working_folder + "/libreoffice";
  const RefusingPort refusing;
  if (!platform::sandbox_available()) {
    lock_down_libreoffice_profile(profile, refusing.port());
    call.environment = proxy_environment(refusing.proxy_url());
  }
  // A profile of its own keeps this run apart from a LibreOffice the user has open, which would
  // otherwise be handed the job. The option takes a URL, not a plain path.
  call.arguments = {"-env:UserInstallation=" + file_url(profile), "--headless", "--norestore"};
  if (!import_filter.empty()) call.arguments.push_back("--infilter=" + std::string(import_filter));
  call.arguments.insert(call.arguments.end(), {"--convert-to", std::string(format), "--outdir", out_folder, input});

  const ChildOutcome outcome = platform::run_child(call);
  // LibreOffice chooses the output name itself, so it is worked out here: "report.v2.docx" gives
  // "report.v2.pdf". The format is used as the extension and must therefore be a bare one.
  const std::string expected =
      out_folder + "/" + std::filesystem::path(input).stem().string() + "." + std::string(format);
  // These two ends return before the output is looked at, so a file half written at the deadline
  // is not taken for a result.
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
  // The exit status alone is not enough, since the program can end with zero and write nothing.
  if (outcome.exited_zero() && non_empty_file(expected)) {
    run.status = LibreOfficeRun::Status::Converted;
    run.output_path = expected;
    return run;
  }
  run.status = LibreOfficeRun::Status::Failed;
  // The program's own last line is the preferred reason. The texts below stand in when it printed
  // nothing useful.
  run.detail = platform::last_output_line(outcome.output_tail);
  if (run.detail.empty()) {
    switch (outcome.end) {
      case ChildOutcome::End::NotStarted: run.detail = "it could not be started"; break;
      case ChildOutcome::End::Signalled: run.detail = "it was stopped by signal " + std::to_string(outcome.status); break;
      default:
        // Status zero can only get here when the expected file is missing or empty.
        run.detail = outcome.status == 0 ? "it wrote no file" : "it ended with status " + std::to_string(outcome.status);
    }
  }
  return run;
}

// Meant for a run that did not convert: the default branch relies on the detail filled in for
// failures. The extension comes without its dot.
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
  // Outside the sandbox the browser prints a copy of the page that may load
  // nothing; inside it, the page itself, which reaches no more than its folder.
  std::string page = input;
  if (!platform::sandbox_available()) {
    // The text route refuses what is too large.
    if (file_size(input) > kTextInputLimit) return false;
    const Bytes html = read_whole_file(input);
    const std::string copy =
        with_closed_policy(std::string_view(reinterpret_cast<const char*>(html.data()), html.size()));
    // Placed beside the output, so that folder must exist before the call.
    page = std::filesystem::path(output_path).parent_path().string() + "/page.html";
    write_working_file(page, std::span(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size()));
  }
  const std::string url = file_url(page);
  const RefusingPort refusing;
  // Each installed browser is tried until one delivers, and each gets a full deadline, so the
  // total wait can reach three of them.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const auto program = platform::find_program(name);
    if (!program) continue;
    platform::ChildCall call;
    call.program = *program;
    call.working_folder = working_folder;
    call.deadline = platform::child_deadline(kBrowserDeadline);
    // Based on the original input even when a copy is printed, as the copy is made only where
    // there is no sandbox.
    call.confinement = confinement_for(input);
    call.arguments = {"--headless=new", "--disable-gpu", "--no-pdf-header-footer"};
    const auto network = browser_network_switches(refusing.proxy_url());
    call.arguments.insert(call.arguments.end(), network.begin(), network.end());
    // Outside HTML keeps the browser's sandbox; Chromium refuses to start as
    // root unless it is switched off.
    if (::geteuid() == 0) call.arguments.push_back("--no-sandbox");
    call.arguments.insert(call.arguments.end(), {"--user-data-dir=" + working_folder + "/chromium", "--no-first-run",
                                                 "--print-to-pdf=" + output_path, url});
    ::unlink(output_path.c_str());  // nothing left over from a browser tried before
    const ChildOutcome outcome = platform::run_child(call);
    // A crash, a time-out or an empty file moves on to the next browser instead of ending the
    // attempt.
    if (outcome.exited_zero() && non_empty_file(output_path)) return true;
  }
  ::unlink(output_path.c_str());
  // The caller answers false by writing a text PDF to the same path, so no partial output is left
  // there.
  return false;
}

}  // namespace rz::engine
