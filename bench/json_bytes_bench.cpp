// Requests and answers that carry a whole document as a byte array: parsing a
// request holding a 30 MB buffer and writing an answer holding one, against
// nlohmann/json's plain parse and dump of the same text.

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "commands/answers.h"
#include "payload/json/parse.h"
#include "payload/json/writer.h"
#include "support/bench_documents.h"

namespace {

// Both speeds are taken over the same text size, and the ratio is theirs over ours, so above 1
// means ours is faster: 100 MB in 0.5 s against 2 s prints 200 MB/s, 50 MB/s and 4.00x.
void report(const char* what, std::size_t text_bytes, double ours, double theirs) {
  const double mb = static_cast<double>(text_bytes) / (1024.0 * 1024.0);
  std::printf("%-6s ours %8.1f MB/s (%6.3f s)   nlohmann %8.1f MB/s (%6.3f s)   ratio %.2fx\n", what,
              mb / ours, ours, mb / theirs, theirs, theirs / ours);
}

// Parser events that build nothing: the cost of nlohmann's lexer alone.
struct NullSax : nlohmann::json_sax<nlohmann::json> {
  // Returning true tells the parser to go on; a false from any handler would end the parse early
  // and make the lexer look faster than it is.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

}  // namespace

int main() {
  constexpr std::size_t kSize = std::size_t{30} << 20;
  rz::Bytes data(kSize);
  // The fixed seed gives the same bytes on every run. Over the values 0 to 255 a decimal number
  // averages 658 / 256 = 2.57 digits, so with a comma 30 MB of bytes come to about 107 MB of text.
  std::mt19937 random(42);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());

  std::string request = R"({"outputPath":"/tmp/out.pdf","bytes":)";
  rz::payload::append_json_bytes(request, data);
  request += "}";
  std::printf("request text: %.1f MB for %.1f MB of bytes\n", request.size() / 1048576.0, kSize / 1048576.0);

  // Gathers a size from the parse and write runs and decides the exit status, so the compiler
  // can't drop the timed work as unused.
  std::size_t sink = 0;
  const double parse_ours = rz::test::best_seconds(3, [&] {
    // The tree is local to the lambda, so freeing it is timed too, as it is for nlohmann's tree
    // below.
    rz::payload::JsonValue tree = rz::payload::parse_json(request);
    sink += tree.find("bytes")->byte_items().size();
  });
  const double parse_theirs = rz::test::best_seconds(3, [&] {
    nlohmann::json tree = nlohmann::json::parse(request);
    sink += tree["bytes"].size();
  });
  report("parse", request.size(), parse_ours, parse_theirs);
  NullSax null_sax;
  const double lexer_only = rz::test::best_seconds(3, [&] { nlohmann::json::sax_parse(request, &null_sax); });
  std::printf("       (nlohmann's lexer alone, building nothing: %.1f MB/s)\n",
              request.size() / 1048576.0 / lexer_only);

  std::string answer;
  const double write_ours = rz::test::best_seconds(3, [&] {
    answer = rz::commands::answer_bytes(data).take_json();  // the buffer copied in, as a command hands over its own
    sink += answer.size();
  });
  // Parsed outside the clock from our own answer, so dump has the same content to write and the
  // two texts can be compared at the end.
  const nlohmann::json parsed = nlohmann::json::parse(answer);
  std::string dumped;
  const double write_theirs = rz::test::best_seconds(3, [&] {
    dumped = parsed.dump();
    sink += dumped.size();
  });
  report("write", answer.size(), write_ours, write_theirs);
  std::string reused;
  reused.reserve(answer.size() + 16);
  rz::payload::append_json_bytes(reused, data);  // touch the pages once
  const double write_reused = rz::test::best_seconds(3, [&] {
    // Emptying the string keeps its capacity, so the append writes into memory that is already
    // mapped.
    reused.clear();
    rz::payload::append_json_bytes(reused, data);
    sink += reused.size();
  });
  std::printf("       (ours into a buffer already in memory: %.1f MB/s; the rest is fresh pages)\n",
              reused.size() / 1048576.0 / write_reused);
  // A difference is only reported; the exit status depends on sink alone.
  if (answer != dumped) std::printf("warning: the two answers differ\n");
  return sink == 0;
}
