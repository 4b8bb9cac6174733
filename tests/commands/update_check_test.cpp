// The update check against servers the test runs on 127.0.0.1: never the
// outside network, and never through a proxy of the environment.
#include "commands/update_check.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/commands.h"
#include "support/loopback_server.h"
#include "support/tools.h"

// Checks an update lookup at three depths: pure functions that parse and compare versions, the
// manifest reader on literal bodies, and the whole lookup from address to JSON text. Whole lookups
// run against short-lived loopback servers with canned replies, and the resulting text is compared
// whole, so key order and nulls count too. Two failure texts recur: one for no successful
// response, one for a success whose body yields no manifest. A server must live until its lookup
// returns. The last tests steer the address through an environment variable, which persists only
// within a scope.
extern char** environ;

namespace rz::commands {
namespace {

using rz::test::http_redirect;
using rz::test::http_response;
using rz::test::LoopbackServer;
using rz::test::ScopedEnv;
using Clock = std::chrono::steady_clock;

// Read by check_app_update(), which takes no address; tests that use check_app_update_at() pass
// theirs directly and don't depend on it.
constexpr const char* kVariable = "DADUDOVAZ_IVODID_ORU";

// The answers with no details, as the page receives them.
const std::string kOffline =
    R"({"online":false,"hasUpdate":false,"currentVersion":"0.1.4","latestVersion":null,"releaseDate":null,)"
    R"("notes":null,"exeUrl":null,"zipUrl":null,"exeSize":null,"zipSize":null})";
// Differs from kOffline only in "online": a success status arrived, but its body gave no usable
// manifest.
const std::string kUnusable =
    R"({"online":true,"hasUpdate":false,"currentVersion":"0.1.4","latestVersion":null,"releaseDate":null,)"
    R"("notes":null,"exeUrl":null,"zipUrl":null,"exeSize":null,"zipSize":null})";

// The overrides are members, so they are in place before a test body starts and last until it
// ends. Both spellings are listed because clients differ in which one they read.
class UpdateCheck : public ::testing::Test {
 protected:
  // Proxies from the environment would take loopback requests elsewhere.
  ScopedEnv proxies_[8] = {{"http_proxy", nullptr},  {"https_proxy", nullptr}, {"HTTP_PROXY", nullptr},
                           {"HTTPS_PROXY", nullptr}, {"all_proxy", nullptr},   {"ALL_PROXY", nullptr},
                           {"ftp_proxy", nullptr},   {"FTP_PROXY", nullptr}};
};

// Goes through the JSON writer rather than comparing fields, so a renamed key, a changed order or
// a missing null fails the test as well.
std::string check(const std::string& url) {
  return write_update_check_result(check_app_update_at(url));
}

// A server that answers every request with `bytes`.
std::unique_ptr<LoopbackServer> answering(std::string bytes) {
  // Captured by value: the handler runs after this function has returned, when its parameter no
  // longer exists.
  return std::make_unique<LoopbackServer>([bytes](const std::string&) { return LoopbackServer::Reply{bytes}; });
}

// The local server outlives the call to check(), so the reply is complete before the server is
// destroyed.
std::string manifest_check(std::string_view body) {
  auto server = answering(http_response(200, body));
  return check(server->url("http", "/downloads/latest.json"));
}

TEST(UpdateVersions, ParseVersionTripleIsLenientPartByPart) {
  // Outer whitespace, Unicode spaces included, and leading v's are dropped; a missing or
  // unreadable part becomes 0 without spoiling the others. Inner spaces aren't trimmed, so "0.
  // 1.5" gives {0, 0, 5}. A suffix after '-' is cut from the third part but not the first:
  // "0.1.4-beta" keeps its 4, while "1-2.3.4" starts with 0. A fourth part is ignored, and a part
  // one above the 32-bit maximum becomes 0 rather than wrapping.
  const struct {
    const char* text;
    VersionTriple expected;
  } cases[] = {
      {"0.1.4", {0, 1, 4}},
      {" V0.1.4 ", {0, 1, 4}},
      {"v0.1.4", {0, 1, 4}},
      {"vV2", {2, 0, 0}},
      {"\u00a0\u20030.1.4\u3000", {0, 1, 4}},
      {"0.1.4-beta", {0, 1, 4}},
      {"0.2", {0, 2, 0}},
      {"1.0.0.7", {1, 0, 0}},
      {"0.1.10", {0, 1, 10}},
      {"0. 1.5", {0, 0, 5}},
      {"+1.+2.+3", {1, 2, 3}},
      {"+.1.1", {0, 1, 1}},
      {"1-2.3.4", {0, 3, 4}},
      {"4294967295.4294967296.1", {4294967295u, 0, 1}},
      {"latest", {0, 0, 0}},
      {"", {0, 0, 0}},
      {"1.2.-3", {1, 2, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_version_triple(c.text), c.expected) << c.text;
  }
}

TEST(UpdateVersions, OnlyAGreaterTripleIsAnUpdate) {
  // All are compared with the current version, 0.1.4. "0.2" reads as {0, 2, 0} and is newer; "0.
  // 1.5" reads as {0, 0, 5} and is older, although it looks like 0.1.5.
  const struct {
    const char* version;
    bool newer;
  } cases[] = {
      {"0.1.5", true},  {" V0.1.4 ", false}, {"v0.1.4", false}, {"0.1.4-beta", false},
      {"latest", false}, {"0.2", true},       {"1.0.0.7", true}, {"0. 1.5", false},
  };
  for (const auto& c : cases) {
    RemoteUpdateManifest manifest{c.version, {}, {}, "e", "z", {}, {}};
    const auto result = update_check_result(manifest);
    EXPECT_EQ(result.has_update, c.newer) << c.version;
    EXPECT_TRUE(result.online);
    // The text is reported as the manifest wrote it: " V0.1.4 " keeps its spaces and its V, which
    // only the comparison disregards.
    EXPECT_EQ(result.latest_version, c.version);
  }
  // Parts compare as numbers; compared as text, "0.1.10" would sort before "0.1.9".
  EXPECT_GT(parse_version_triple("0.1.10"), parse_version_triple("0.1.9"));
}

TEST(UpdateManifest, ReadsBothFormsAndRefusesAnythingDoubtful) {
  // An object needs string values for version, exeUrl and zipUrl, in any order; the rest may be
  // null or absent. An array must have exactly seven entries, with null where a value is absent. A
  // repeated key is refused even if it is unknown. Sizes are plain unsigned 64-bit integers, so
  // the maximum passes while one more, a fraction, an exponent or a quoted number fails.
  // Whitespace may surround the document, but a byte order mark or trailing text may not.
  const struct {
    std::string body;
    bool valid;
  } cases[] = {
      {R"({"version":"1","exeUrl":"e","zipUrl":"z"})", true},
      // An unknown key is skipped with whatever it holds.
      {R"({"sha256":{"a":[1,{"b":null}],"c":"d"},"version":"1","exeUrl":"e","zipUrl":"z"})", true},
      {R"(["1",null,null,"e","z",null,null])", true},
      {" \t\r\n[\"1\",\"d\",\"n\",\"e\",\"z\",1,2] \n", true},
      {R"({"releaseDate":null,"notes":null,"exeSize":null,"zipSize":null,"version":"1","exeUrl":"e","zipUrl":"z"})",
       true},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":18446744073709551615})", true},
      {R"({"version":"1","version":"2","exeUrl":"e","zipUrl":"z"})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","x":1,"x":2})", false},
      {R"({"version":"1","exeUrl":"e"})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":null})", false},
      {R"({"version":1,"exeUrl":"e","zipUrl":"z"})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":1.5})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":-1})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":"12"})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":1e3})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","exeSize":18446744073709551616})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z","notes":["a"]})", false},
      {"\xEF\xBB\xBF" R"({"version":"1","exeUrl":"e","zipUrl":"z"})", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z"} x)", false},
      {R"({"version":"1","exeUrl":"e","zipUrl":"z"}{})", false},
      {R"(["1",null,null,"e","z",null])", false},
      {R"(["1",null,null,"e","z",null,null,null])", false},
      {R"([null,null,null,"e","z",null,null])", false},
      {R"(["1",null,null,"e","z",null,[]])", false},
      {R"("1.0")", false},
      {"null", false},
      {"", false},
      {"<html><body>Not here</body></html>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_remote_update_manifest(c.body).has_value(), c.valid) << c.body;
  }
  // Distinct values in each filled position show that the array form maps every entry to its own
  // field.
  const auto manifest = read_remote_update_manifest(R"(["v2","2025-01-02","Fixes",  "e","z",7,null])");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, "v2");
  EXPECT_EQ(manifest->release_date, "2025-01-02");
  EXPECT_EQ(manifest->notes, "Fixes");
  EXPECT_EQ(manifest->exe_size, 7u);
  EXPECT_EQ(manifest->zip_size, std::nullopt);
}

TEST(UpdateManifest, SkippedValuesMayNestTo128LevelsAndNoFurther) {
  // The object counts as one level, so 128 levels means 127 nested arrays. Pass at least 2: with 1
  // there is no value after "deep", and the text is invalid whatever the limit.
  const auto nested = [](int levels) {
    // The manifest object is the first level.
    return R"({"version":"1","exeUrl":"e","zipUrl":"z","deep":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  EXPECT_TRUE(read_remote_update_manifest(nested(128)));
  EXPECT_FALSE(read_remote_update_manifest(nested(129)));
  // Far past the limit, where a reader that recursed without one could exhaust the stack instead
  // of returning a refusal.
  EXPECT_FALSE(read_remote_update_manifest(nested(100000)));
}

TEST_F(UpdateCheck, ANewerManifestIsAnsweredWithItsDetailsInOrder) {
  auto server = answering(http_response(
      200,
      R"({"zipUrl":"https://x/RovoziRov.zip","version":"0.1.5","notes":"Faster \u00fcber","exeUrl":"https://x/setup.exe",)"
      R"("exeSize":123456789,"checksum":"abc"})"));
  EXPECT_EQ(check(server->url("http", "/downloads/latest.json")),
            R"({"online":true,"hasUpdate":true,"currentVersion":"0.1.4","latestVersion":"0.1.5","releaseDate":null,)"
            R"("notes":"Faster über","exeUrl":"https://x/setup.exe","zipUrl":"https://x/RovoziRov.zip",)"
            R"("exeSize":123456789,"zipSize":null})");
  // One plain GET, with no header of our own.
  const auto requests = server->requests();
  // Asserted, not just expected, because the next lines index the first request.
  ASSERT_EQ(requests.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(requests[0].rfind("GET /downloads/latest.json HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_EQ(requests[0].find("User-Agent"), std::string::npos) << requests[0];
}

TEST_F(UpdateCheck, ServerAndManifestFailuresGiveTheirTwoAnswers) {
  // The temporary server lives until the end of the full expression, so it is still up while
  // check() runs.
  EXPECT_EQ(check(answering(http_response(404, "{}"))->url()), kOffline);
  // The body is a valid, newer manifest, so only the status can make this answer offline.
  EXPECT_EQ(check(answering(http_response(500, R"({"version":"9","exeUrl":"e","zipUrl":"z"})"))->url()), kOffline);
  EXPECT_EQ(check(answering(http_response(200, "<html>Hello</html>", "text/html"))->url()), kUnusable);
  EXPECT_EQ(manifest_check(R"({"version":"0.1.5","exeUrl":"e"})"), kUnusable);
  EXPECT_EQ(manifest_check(R"({"version":"0.1.5","exeUrl":"e","zipUrl":"z","exeSize":-1})"), kUnusable);
  // Leading whitespace is otherwise accepted, so it is the 2 MiB of padding that makes this valid
  // manifest unusable.
  EXPECT_EQ(manifest_check(std::string(2 * 1024 * 1024, ' ') + R"({"version":"0.1.5","exeUrl":"e","zipUrl":"z"})"),
            kUnusable);
  // A 204 is a success status with an empty, so unusable, manifest.
  EXPECT_EQ(check(answering("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")->url()), kUnusable);
}

TEST_F(UpdateCheck, RedirectsAreFollowedWithinHttpOnly) {
  // The version equals the current one, so the details below can only come from the redirect's
  // target, and they are given even without an update.
  auto target = answering(http_response(200, R"(["0.1.4",null,null,"e","z",null,null])"));
  auto redirecting = answering(http_redirect(target->url()));
  EXPECT_EQ(check(redirecting->url()),
            R"({"online":true,"hasUpdate":false,"currentVersion":"0.1.4","latestVersion":"0.1.4","releaseDate":null,)"
            R"("notes":null,"exeUrl":"e","zipUrl":"z","exeSize":null,"zipSize":null})");

  // A chain the client gives up on.
  std::string self;
  // The address exists only once the server does, so the handler takes the string by reference and
  // it is filled in before the first request.
  LoopbackServer loop([&self](const std::string&) { return LoopbackServer::Reply{http_redirect(self)}; });
  self = loop.url();
  EXPECT_EQ(check(self), kOffline);
  // Stopped before counting, so that the number read is final.
  loop.stop();
  // The first request plus ten followed redirects.
  EXPECT_EQ(loop.connections(), 11);

  // Other schemes are never spoken, whether given directly or by a redirect.
  LoopbackServer ftp([](const std::string&) { return LoopbackServer::Reply{}; });
  EXPECT_EQ(check(answering(http_redirect(ftp.url("ftp", "/latest.json")))->url()), kOffline);
  EXPECT_EQ(check(ftp.url("ftp", "/latest.json")), kOffline);
  // Had the file been read, its text would be an unusable manifest and the answer would say
  // online; offline shows it was not taken as a response.
  EXPECT_EQ(check(answering(http_redirect("file:///etc/hostname"))->url()), kOffline);
  EXPECT_EQ(check("file:///etc/hostname"), kOffline);
  ftp.stop();
  // An offline answer alone would also fit a failed FTP transfer; zero connections shows that none
  // was attempted.
  EXPECT_EQ(ftp.connections(), 0);
}

TEST_F(UpdateCheck, UnreachableAddressesAreOffline) {
  EXPECT_EQ(check("http://127.0.0.1:" + std::to_string(rz::test::unused_loopback_port()) + "/"), kOffline);
  EXPECT_EQ(check("not a url"), kOffline);
  EXPECT_EQ(check("https://"), kOffline);
}

// The limit covers the whole exchange: nothing is waited for past 4 s. The
// bound here only shows that the limit holds; the benchmark times it.
TEST_F(UpdateCheck, ASilentServerIsOfflineAndAStalledBodyUnusable) {
  // Sends nothing and keeps the connection open, so no status ever arrives and the answer is
  // offline. The other server sends a success status and 5 of the 400 promised bytes, so its
  // answer is unusable.
  LoopbackServer silent([](const std::string&) { return LoopbackServer::Reply{"", true}; });
  LoopbackServer stalled([](const std::string&) {
    return LoopbackServer::Reply{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"ver",
                                 true};
  });
  std::string silent_answer;
  std::string stalled_answer;
  const auto start = Clock::now();
  // The two waits overlap, so the test takes about one limit instead of two. Each thread writes
  // its own string, and the join comes before either is read.
  std::thread other([&] { stalled_answer = check(stalled.url()); });
  silent_answer = check(silent.url());
  other.join();
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(silent_answer, kOffline);
  EXPECT_EQ(stalled_answer, kUnusable);
  // The lower bound shows that the limit was really waited out, not that a request failed early;
  // it leaves 100 ms below 4 s for timer tolerance.
  EXPECT_GE(elapsed, std::chrono::milliseconds(3900));
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

// openssl s_server with a certificate made for the test: the client trusts
// the system's roots only, so the handshake fails.
TEST_F(UpdateCheck, AnUntrustedCertificateIsOffline) {
  rz::test::TempDir dir;
  const std::string key = dir.file("key.pem");
  const std::string cert = dir.file("cert.pem");
  // The certificate names the loopback address, so the host matches and the missing trust is what
  // remains to refuse. The key is left unencrypted so that the server doesn't stop to ask for a
  // passphrase.
  ASSERT_EQ(rz::test::run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                                   "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"})
                .status,
            0);
  const int port = rz::test::unused_loopback_port();
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  // Holds pointers into the strings above, which must stay alive and unchanged until the spawn;
  // the null entry ends the list. With -www the server answers requests with a page, so a client
  // that accepted the certificate would report online.
  const char* argv[] = {"openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
                        cert.c_str(), "-key", key.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Wait until it listens.
  bool listening = false;
  // A port without a listener also gives an offline answer, so checking too early would pass
  // without testing the certificate. Each try uses a fresh socket, since one whose connect failed
  // can't be relied on for another.
  for (const auto deadline = Clock::now() + std::chrono::seconds(20); !listening && Clock::now() < deadline;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The answer is only stored here: a failed assertion returns at once, and doing that before the
  // kill and wait would leave the child running.
  const std::string answer = listening ? check("https://127.0.0.1:" + std::to_string(port) + "/") : "";
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(listening);
  EXPECT_EQ(answer, kOffline);
}

TEST_F(UpdateCheck, TheVariableChoosesTheAddressAndEmptySwitchesItOff) {
  auto server = answering(http_response(200, R"({"version":"0.1.5","exeUrl":"e","zipUrl":"z"})"));
  {
    ScopedEnv variable(kVariable, server->url().c_str());
    // The only block that reaches the server; the count at the end depends on it.
    EXPECT_TRUE(check_app_update().has_update);
  }
  {
    ScopedEnv variable(kVariable, "");
    // An empty value is not the same as an unset one: it turns the check off instead of falling
    // back to the default.
    EXPECT_EQ(write_update_check_result(check_app_update()), kOffline);
  }
  {
    // This build names no release server.
    ScopedEnv variable(kVariable, nullptr);
    // The offline answer below rests on this default being empty; a build that sets one would fail
    // here first.
    EXPECT_STREQ(DEFAULT_UPDATE_MANIFEST_URL, "");
    EXPECT_EQ(write_update_check_result(check_app_update()), kOffline);
  }
  {
    // Not valid Unicode: the build's default.
    ScopedEnv variable(kVariable, (server->url() + "\xff").c_str());
    // The address without its last byte would reach the running server and report an update, so
    // offline shows that the whole value was dropped.
    EXPECT_EQ(write_update_check_result(check_app_update()), kOffline);
  }
  server->stop();
  // One connection, from the first block: the other three gave their answers without contacting
  // this server.
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(UpdateCheck, TheCommandAnswersAnyArgumentsThroughTheDispatcherAndTheTool) {
  auto server = answering(http_response(200, R"({"version":"0.2","exeUrl":"e","zipUrl":"z","zipSize":5})"));
  // Stays set to the end of the test, because both the dispatcher calls and the tool run below
  // must find the address there.
  ScopedEnv variable(kVariable, server->url().c_str());
  const std::string expected =
      R"({"online":true,"hasUpdate":true,"currentVersion":"0.1.4","latestVersion":"0.2","releaseDate":null,)"
      R"("notes":null,"exeUrl":"e","zipUrl":"z","exeSize":null,"zipSize":5})";
  // Unknown keys and even null in place of an object must neither fail nor change the answer.
  for (const char* args : {"{}", R"({"force":true,"x":[1,2]})", "null"}) {
    const auto result = rz::test::call_command("check_app_update", args);
    EXPECT_TRUE(result.ok) << args << ": " << result.text;
    EXPECT_EQ(result.text, expected);
  }
  const auto tool = rz::test::invoke("check_app_update", "{}");
  EXPECT_EQ(tool.status, 0) << tool.err;
  // The tool prints the same text as the dispatcher returns, plus one newline.
  EXPECT_EQ(tool.out, expected + "\n");
}

}  // namespace
}  // namespace rz::commands
