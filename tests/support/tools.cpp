/*
 * Runs external programs for the tests and handles the files and text they exchange. The wrappers
 * for the invoke tool, qpdf and the poppler utilities build an argument vector and pass it to
 * run_program, which feeds standard input while collecting both outputs. A program that cannot be
 * started shows up as status -1 with empty output, not as an exception.
 */
#include "support/tools.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "payload/json/parse.h"
#include "payload/json/writer.h"

extern char** environ;

namespace rz::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/rz-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunResult run_program(const std::vector<std::string>& argv, const std::string& stdin_text) {
  RunResult result;
  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from inheriting the parent's ends. If it held a copy of in[1],
  // it would never see the end of its own input. The copies made by dup2 below do not carry the
  // flag and survive.
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The program is looked up on PATH and gets the current environment, so variables set by a
  // ScopedEnv reach it.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return result;
  }
  // Feed stdin and drain both outputs together, so a large output never blocks the child.
  std::size_t written = 0;
  // With nothing to send, the pipe is closed at once and the child reads end of input instead of
  // waiting.
  if (stdin_text.empty()) ::close(in[1]);
  bool in_open = !stdin_text.empty(), out_open = true, err_open = true;
  // A blocking write of a large text could stall here while the child itself waits for its output
  // to be read.
  if (in_open) ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  // Runs until both outputs reach end of file and the input is sent. End of file can only arrive
  // because the parent closed its own copies of the write ends above.
  while (out_open || err_open || in_open) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({out[0], POLLIN, 0});
    if (err_open) fds.push_back({err[0], POLLIN, 0});
    if (in_open) fds.push_back({in[1], POLLOUT, 0});
    // After an interruption the entries still have zero revents, so the loop below skips them and
    // poll is tried again.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const auto& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in[1]) {
        const ssize_t n = ::write(in[1], stdin_text.data() + written, stdin_text.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // The child may stop reading early. Counting the text as fully written closes the pipe and
        // lets the loop go on collecting output.
        if (n < 0 && errno != EAGAIN) written = stdin_text.size();
        if (written >= stdin_text.size()) {
          ::close(in[1]);
          in_open = false;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(p.fd);
        (p.fd == out[0] ? out_open : err_open) = false;
      } else {
        (p.fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, the same value as one that never started.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunResult invoke(const std::string& name, const std::string& json_args) {
  return run_program({RZ_INVOKE_PATH, name, json_args});
}

RunResult invoke_stdin(const std::string& name, const std::string& json_args) {
  return run_program({RZ_INVOKE_PATH, name, "-"}, json_args);
}

rz::Bytes answered_bytes(const RunResult& result) {
  const auto value = rz::payload::parse_json(result.out);
  const rz::Bytes* bytes = rz::payload::JsonView(value).compact_bytes();
  return bytes ? *bytes : rz::Bytes{};
}

std::string json_quoted(const std::string& text) {
  std::string out;
  rz::payload::append_json_string(out, text);
  return out;
}

std::string json_quoted_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    rz::payload::append_json_string(out, texts[i]);
  }
  return out + "]";
}

std::string json_bytes(const rz::Bytes& bytes) {
  std::string out;
  rz::payload::append_json_bytes(out, bytes);
  return out;
}

std::string shared_case(const std::string& name) {
  const std::string folder = RZ_SHARED_CASES;
  if (folder.empty()) return "";
  const std::string path = folder + "/" + name;
  return ::access(path.c_str(), R_OK) == 0 ? path : "";
}

bool qpdf_check(const std::string& path, std::string* report) {
  const auto r = run_program({"qpdf", "--check", path});
  // The report gets both streams whether or not the check passes; only exit status 0 counts as a
  // pass.
  if (report) *report = r.out + r.err;
  return r.status == 0;
}

std::string pdftotext(const std::string& path, int page) {
  std::vector<std::string> argv{"pdftotext", "-enc", "UTF-8"};
  if (page > 0) {
    argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  }
  // The final "-" sends the text to standard output, where run_program collects it.
  argv.insert(argv.end(), {path, "-"});
  return run_program(argv).out;
}

std::string pdfinfo(const std::string& path, const std::string& password) {
  std::vector<std::string> argv{"pdfinfo"};
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(path);
  const auto r = run_program(argv);
  return r.out + r.err;
}

std::string info_value(const std::string& info, const std::string& key) {
  // The added newline lets the first line match like the others, while a key inside a line does
  // not: "size" is not found in "Page size:".
  const std::string text = "\n" + info;
  const auto at = text.find("\n" + key + ":");
  if (at == std::string::npos) return "";
  // Skips the newline, the key and the colon. For "Pages:   3" the match is at 0 and the search
  // starts at 0 + 5 + 2 = 7, just after the colon.
  const auto start = text.find_first_not_of(' ', at + key.size() + 2);
  // Reaching a newline first means the value is empty; without this test the next line would be
  // returned.
  if (start == std::string::npos || text[start] == '\n') return "";
  const auto end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void write_file(const std::string& path, const rz::Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
void write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}
rz::Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The stream buffer iterator keeps whitespace and zero bytes. A file that cannot be opened gives
  // an empty result.
  return rz::Bytes(std::istreambuf_iterator<char>(f), {});
}
std::string as_string(const rz::Bytes& data) {
  return std::string(data.begin(), data.end());
}

}  // namespace rz::test
