// rovozirov-invoke NAME ['JSON-ARGS' | -]
//
// Runs one command through the real dispatcher, as the page calls it:
// synchronous commands directly, asynchronous ones on the pool, waiting for
// the answer. Prints the result JSON on stdout and exits 0, or prints the
// rejection text on stderr and exits 1 (each followed by a newline). "-" reads the arguments from stdin
// (for arguments too large for a command line); no arguments means {}.

#include <csignal>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "commands/blocking_pool.h"
#include "commands/dispatcher.h"

namespace {

using rz::commands::CommandReply;
using rz::commands::CommandRequest;
using rz::commands::ReplySink;

struct Answer {
  bool resolved = false;
  std::string text;
};

class PromiseSink : public ReplySink {
 public:
  explicit PromiseSink(std::promise<Answer>& promise) : promise_(promise) {}
  void resolve(std::string json) override { promise_.set_value({true, std::move(json)}); }
  void reject(std::string message) override { promise_.set_value({false, std::move(message)}); }

 private:
  std::promise<Answer>& promise_;
};

void write_all(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

// In blocks: a document of tens of megabytes, read one character at a time,
// took seconds.
std::string read_stdin() {
  std::string text;
  std::vector<char> block(std::size_t{1} << 20);
  std::size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), stdin)) > 0) text.append(block.data(), n);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s NAME ['JSON-ARGS' | -]\n", argv[0]);
    return 2;
  }
  // As in the window: a write past a file-size limit fails with EFBIG and
  // is answered, rather than the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string args = "{}";
  if (argc == 3) {
    args = argv[2];
    if (args == "-") args = read_stdin();
  }

  std::promise<Answer> promise;
  std::future<Answer> answer = promise.get_future();
  bool found;
  {
    CommandRequest request{argv[1], std::move(args), CommandReply(std::make_unique<PromiseSink>(promise))};
    found = rz::commands::command_dispatcher(request);
    if (!found) {
      // Answered here, so the reply's own drop does not speak for it.
      request.reply.reject(rz::commands::command_not_found_message(argv[1]));
    }
  }
  const Answer result = answer.get();
  // Every thread of the pool finishes before the process ends.
  rz::commands::blocking_pool().shutdown();
  write_all(result.resolved ? stdout : stderr, result.text);
  return result.resolved ? 0 : 1;
}
