#include "pdf_engine/convert/file_to_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pdf_engine/compose/images_to_pdf.h"
#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/convert/compound_file.h"
#include "pdf_engine/convert/helper_programs.h"
#include "pdf_engine/convert/office_text.h"
#include "pdf_engine/convert/rtf_text.h"
#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

constexpr std::size_t kBinaryProbeBytes = std::size_t{64} << 10;

enum class Route { Pdf, Image, Office, Html, Text };

Route route_of(std::string_view ext) {
  if (ext == "pdf") return Route::Pdf;
  for (std::string_view e : {"png", "jpg", "jpeg", "bmp", "gif", "webp"}) {
    if (ext == e) return Route::Image;
  }
  for (std::string_view e : {"doc", "docx", "rtf", "xls", "xlsx", "ppt", "pptx"}) {
    if (ext == e) return Route::Office;
  }
  if (ext == "htm" || ext == "html") return Route::Html;
  return Route::Text;
}

// The Office Open XML kinds, which have a text route of their own.
bool is_package_kind(std::string_view ext) { return ext == "docx" || ext == "xlsx" || ext == "pptx"; }

// Refuses anything but a regular file before a program or a reader opens it:
// a pipe would hold the conversion (or the program it starts) until its
// deadline, a device may never end.
void require_regular_input(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw EngineError::io_errno(errno);
  if (S_ISDIR(st.st_mode)) throw EngineError::io_errno(EISDIR);
  if (!S_ISREG(st.st_mode)) throw EngineError::io(kNotARegularFileMessage);
}

std::string read_head(const std::string& path, std::size_t limit) {
  // Non-blocking: a file swapped for a pipe since it was checked is refused
  // below rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EngineError::io_errno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw EngineError::io_errno(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw EngineError::io_errno(EISDIR);
    throw EngineError::io(kNotARegularFileMessage);
  }
  std::string head(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd, head.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw EngineError::io_errno(err);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

std::string unsupported_text(std::string_view ext) {
  if (ext.empty()) return "Unsupported file type: the file is not plain text";
  return "Unsupported file type '." + std::string(ext) + "': the file is not plain text";
}

// A text input read whole, refused when it is too large or binary (a NUL
// byte near its start), so no PDF of noise is reported as a conversion. A
// byte-order mark says how the text is stored (Windows editors save "Unicode"
// text as UTF-16 with one, and often UTF-8 with one) and is not part of it.
std::string read_text_input(const std::string& path, std::string_view ext) {
  if (file_size(path) > kTextInputLimit) throw EngineError::invalid("The file is too large to convert as text");
  const Bytes bytes = read_whole_file(path);
  if (bytes.size() > kTextInputLimit) throw EngineError::invalid("The file is too large to convert as text");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return utf16_to_utf8(text.substr(2), text[0] == '\xFE');
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t probe = std::min(text.size(), kBinaryProbeBytes);
  if (probe && std::memchr(text.data(), 0, probe)) throw EngineError::invalid(unsupported_text(ext));
  return utf8_lossy(text);
}

// An RTF file's bytes as they are: eight-bit characters in it belong to the
// document's code page, not to UTF-8.
std::string read_rtf_input(const std::string& path) {
  if (file_size(path) > kTextInputLimit) throw EngineError::invalid("The file is too large to convert as text");
  const Bytes bytes = read_whole_file(path);
  if (bytes.size() > kTextInputLimit) throw EngineError::invalid("The file is too large to convert as text");
  return std::string(bytes.begin(), bytes.end());
}

void write_text_pdf(const std::vector<std::string>& pages, const std::string& output) {
  write_working_file(output, build_text_pages_pdf(pages));
}

bool is_zip(std::string_view head) {
  return head.starts_with(std::string_view("PK\x03\x04", 4)) || head.starts_with(std::string_view("PK\x05\x06", 4));
}

bool is_compound(std::string_view head) {
  return has_compound_file_signature(
      std::span(reinterpret_cast<const unsigned char*>(head.data()), head.size()));
}

bool is_rtf(std::string_view head) { return head.starts_with("{\\rtf"); }

// Word, Excel and PowerPoint also open HTML or XML saved under their old
// extensions; the markup may follow a byte-order mark and white space.
bool is_markup(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n')) {
    head.remove_prefix(1);
  }
  return head.starts_with('<');
}

}  // namespace

std::string lowercase_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return utf8_lossy(ext);
}

bool head_fits_extension(std::string_view head, std::string_view ext) {
  if (is_package_kind(ext)) return is_zip(head) || is_compound(head);
  if (ext == "doc" || ext == "xls" || ext == "ppt") {
    return is_zip(head) || is_compound(head) || is_rtf(head) || is_markup(head);
  }
  if (ext == "rtf") return is_rtf(head);
  return true;
}

ConversionResult convert_file_to_pdf(const std::string& input, const std::string& working_folder,
                                     std::uint32_t index) {
  const std::string ext = lowercase_extension(input);
  const Route route = route_of(ext);
  if (route == Route::Pdf) return {input, false};
  require_regular_input(input);

  const std::string out_folder = working_folder + "/" + std::to_string(index);
  if (::mkdir(out_folder.c_str(), 0700) != 0) throw EngineError::io_errno(errno);
  const std::string output = out_folder + "/" + std::filesystem::path(input).stem().string() + ".pdf";

  switch (route) {
    case Route::Image:
      write_images_pdf({input}, output);
      return {output, true};

    case Route::Office: {
      const std::string head = read_head(input, 16);
      if (!head_fits_extension(head, ext)) throw EngineError::invalid("The file is not a valid ." + ext + " file");
      if (is_package_kind(ext) && is_compound(head) &&
          compound_file_has_entry(input, "EncryptionInfo")) {
        throw EngineError::invalid("The file is password-protected; remove its password and try again");
      }
      const LibreOfficeRun run = run_libreoffice(absolute_input_path(input), out_folder, working_folder, "pdf");
      if (run.status == LibreOfficeRun::Status::Converted) return {run.output_path, true};
      // A run stopped at its deadline is a failure to report, not a reason to
      // stand in a page of whatever text the package lets us read.
      if (run.status == LibreOfficeRun::Status::TimedOut) throw EngineError::invalid(libreoffice_failure_text(run, ext));
      if (is_package_kind(ext)) {
        write_text_pdf(read_office_text(input, ext), output);
        return {output, true};
      }
      if (ext != "rtf") throw EngineError::invalid(libreoffice_failure_text(run, ext));
      write_text_pdf(paginate_text(rtf_plain_text(read_rtf_input(input))), output);
      return {output, true};
    }

    case Route::Html:
      if (print_html_with_browser(absolute_input_path(input), output, working_folder)) return {output, true};
      write_text_pdf(paginate_text(decode_xml_entities(read_text_input(input, ext))), output);
      return {output, true};

    default:
      break;
  }
  write_text_pdf(paginate_text(read_text_input(input, ext)), output);
  return {output, true};
}

}  // namespace rz::engine
