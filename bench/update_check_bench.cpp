// How long the page waits for the update check when there is no usable server:
// a server on 127.0.0.1 that accepts the connection and never answers (the
// time limit decides), and a port nobody listens on (refused at once). Also a
// server that answers a manifest, for comparison. Each case runs through the
// command, from the call to the answer.
//
//   update_check_bench [rounds]   (default 3)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/commands.h"
#include "support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using rz::test::LoopbackServer;
using rz::test::ScopedEnv;

double seconds_of_check(const std::string& url, std::string& answer) {
  ScopedEnv variable("DADUDOVAZ_IVODID_ORU", url.c_str());
  const auto start = Clock::now();
  const auto result = rz::test::call_command("check_app_update", "{}");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  answer = result.text;
  return seconds;
}

void report(const char* what, const std::string& url, int rounds) {
  double worst = 0;
  double best = 1e9;
  std::string answer;
  for (int i = 0; i < rounds; ++i) {
    const double s = seconds_of_check(url, answer);
    worst = std::max(worst, s);
    best = std::min(best, s);
  }
  std::printf("%-28s best %.3f s, worst %.3f s  -> %.60s...\n", what, best, worst, answer.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  LoopbackServer silent([](const std::string&) { return LoopbackServer::Reply{"", true}; });
  LoopbackServer answering([](const std::string&) {
    return LoopbackServer::Reply{rz::test::http_response(200, R"({"version":"0.1.5","exeUrl":"e","zipUrl":"z"})")};
  });
  std::printf("update check, %d rounds each (time limit 4 s)\n", rounds);
  report("silent server (offline)", silent.url(), rounds);
  report("refused port (offline)",
         "http://127.0.0.1:" + std::to_string(rz::test::unused_loopback_port()) + "/", rounds);
  report("answering server (online)", answering.url(), rounds);
  return 0;
}
