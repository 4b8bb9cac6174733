#pragma once
// Test helpers: temporary folders, running the second readers (qpdf, poppler
// utilities) and the invoke tool, reading and writing files.

#include <filesystem>
#include <string>
#include <vector>

#include "payload/bytes.h"

namespace rz::test {

// A fresh folder under the temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not run
  std::string out;
  std::string err;
};

// Runs a program with an argument vector (no shell) and collects its output.
RunResult run_program(const std::vector<std::string>& argv, const std::string& stdin_text = "");

// Runs one command through the real dispatcher (tools/rovozirov-invoke).
RunResult invoke(const std::string& name, const std::string& json_args);
// The same with the arguments on standard input: a command line could not
// hold a document.
RunResult invoke_stdin(const std::string& name, const std::string& json_args);
// The bytes of an answer that is a byte array (empty for any other answer).
rz::Bytes answered_bytes(const RunResult& result);

// JSON text of a string (quotes included) and of a byte array, as the page
// writes them.
std::string json_quoted(const std::string& text);
// A JSON array of strings.
std::string json_quoted_list(const std::vector<std::string>& texts);
std::string json_bytes(const rz::Bytes& bytes);

// `qpdf --check` passes (exit 0, or 3 for warnings only when allowed).
bool qpdf_check(const std::string& path, std::string* report = nullptr);
// The path of `name` in the shared folder of inputs that showed faults
// (public-pdfs/..., fuzz-loader/...), or "" when it is not there.
std::string shared_case(const std::string& name);
// pdftotext of the whole file (or one page), layout off, UTF-8.
std::string pdftotext(const std::string& path, int page = 0);
// "Pages:", "Page size:" ... lines of pdfinfo.
std::string pdfinfo(const std::string& path, const std::string& password = "");
// The value of a "Key:   value" line of such text (the key starting its line);
// empty when the key is missing or has no value, also at the end of the text.
std::string info_value(const std::string& info, const std::string& key);

void write_file(const std::string& path, const rz::Bytes& data);
void write_file(const std::string& path, const std::string& data);
rz::Bytes read_file(const std::string& path);
std::string as_string(const rz::Bytes& data);

}  // namespace rz::test
