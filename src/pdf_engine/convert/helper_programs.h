#pragma once
// The programs that convert for us: LibreOffice (soffice) for office
// documents in both directions, and a headless Chromium that prints HTML.
// Each runs through the child-process runner, inside the conversion's
// working folder: LibreOffice keeps its profile there (so neither the user's
// running LibreOffice nor another conversion takes the job over) and
// Chromium its user data. Both read files from outside, so both run confined
// to the input's folder without network (platform/process/sandbox.h), or,
// where the system allows no sandbox, under their own locked-down settings
// (helper_lockdown.h).

#include <chrono>
#include <string>
#include <string_view>

namespace rz::engine {

struct LibreOfficeRun {
  enum class Status { Converted, NotFound, Failed, TimedOut };
  Status status = Status::NotFound;
  std::string output_path;  // Converted: "<out folder>/<input stem>.<format>"
  std::string detail;       // Failed: the last line it printed (or what happened)
  std::chrono::seconds deadline{0};
};

// Converts `input` (an absolute path) to `format` ("pdf", "docx") into
// `out_folder` with the first of soffice and libreoffice on PATH. soffice
// exits 0 also when it could not load the file, so only the file it was asked
// for, present and not empty, counts as success. `import_filter`, when given,
// chooses how the input is read (e.g. "writer_pdf_import").
LibreOfficeRun run_libreoffice(const std::string& input, const std::string& out_folder,
                               const std::string& working_folder, std::string_view format,
                               std::string_view import_filter = {});

// What the user reads when LibreOffice was the only way to convert a file
// with this extension.
std::string libreoffice_failure_text(const LibreOfficeRun& run, std::string_view extension);

// Prints the page at `input` (an absolute path) to `output_path` with the
// first of chromium, chromium-browser and google-chrome that succeeds; the
// header and footer (date, local path) are left out. False when none did.
bool print_html_with_browser(const std::string& input, const std::string& output_path,
                             const std::string& working_folder);

// "file://" and the absolute path with every byte but the unreserved
// characters and "/" percent-encoded ("#", "?", "%" and spaces included).
std::string file_url(std::string_view absolute_path);

// `path` absolute with its folder resolved (links, "..") but its own name
// kept, so a program that names its output after the input uses the name
// the user chose; `path` unchanged when its folder does not exist.
std::string absolute_input_path(const std::string& path);

}  // namespace rz::engine
