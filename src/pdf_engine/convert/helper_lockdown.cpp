/*
 * Builds what keeps a converter program off the network: a reserved loopback port, proxy settings
 * that point to it as environment variables, a LibreOffice profile or browser switches, and a page
 * with a policy tag added. The caller creates the RefusingPort first, passes its number or address
 * to the other functions, and must keep it alive until the program has ended. Those functions
 * receive plain values and do not extend its life.
 */
#include "pdf_engine/convert/helper_lockdown.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "pdf_engine/convert/working_folder.h"
#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

constexpr int kDiscardPort = 9;

// Everything from the page itself or a data: address; scripts, frames,
// objects and anything by address are refused.
constexpr std::string_view kClosedPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src 'unsafe-inline'; font-src data:; media-src data:\">";

// The prefix must already be lowercase, since only the text is folded, and only its ASCII letters.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The arguments go into the XML unescaped, so they must hold no markup characters or quotes.
std::string setting(std::string_view path, std::string_view name, std::string_view value) {
  return "<item oor:path=\"" + std::string(path) + "\"><prop oor:name=\"" + std::string(name) +
         "\" oor:op=\"fuse\"><value>" + std::string(value) + "</value></prop></item>\n";
}

}  // namespace

// Failure does not throw: the object is left with descriptor -1 and port 0, and users of the port
// then switch to kDiscardPort.
RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // The port stays zero, which lets the system choose a free one at bind. The getsockname call
  // then reads back which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd_);
    // Without this reset the destructor would close the same number again, by then perhaps another
    // open file.
    fd_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
  // Closing gives the port back, after which another program could listen on it.
  if (fd_ >= 0) ::close(fd_);
}

std::string RefusingPort::proxy_url() const {
  return "http://127.0.0.1:" + std::to_string(port_ > 0 ? port_ : kDiscardPort);
}

std::vector<std::string> proxy_environment(const std::string& proxy_url) {
  std::vector<std::string> env;
  // Programs differ in which spelling they read, so both cases are set.
  for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                           "FTP_PROXY", "ALL_PROXY"}) {
    env.push_back(std::string(name) + "=" + proxy_url);
  }
  env.emplace_back("no_proxy=");
  env.emplace_back("NO_PROXY=");
  return env;
}

void lock_down_libreoffice_profile(const std::string& profile_folder, int port) {
  const std::string user = profile_folder + "/user";
  std::error_code ec;
  // A folder that exists already is no error, so several conversions can share one profile.
  std::filesystem::create_directories(user, ec);
  if (ec) throw EngineError::io_errno(ec.value());
  // The same fallback as in proxy_url(), so the profile and the environment name the same port.
  const std::string port_text = std::to_string(port > 0 ? port : kDiscardPort);
  std::string xcu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  xcu += setting("/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true");
  const std::string_view inet = "/org.openoffice.Inet/Settings";
  xcu += setting(inet, "ooInetProxyType", "2");  // the proxy given here, not the system's
  for (const char* scheme : {"HTTP", "HTTPS", "FTP"}) {
    xcu += setting(inet, std::string("ooInet") + scheme + "ProxyName", "127.0.0.1");
    xcu += setting(inet, std::string("ooInet") + scheme + "ProxyPort", port_text);
  }
  // An empty exception list, so no host is reached around the proxy.
  xcu +=
      "<item oor:path=\"/org.openoffice.Inet/Settings\"><prop oor:name=\"ooInetNoProxy\" oor:op=\"fuse\">"
      "<value></value></prop></item>\n";
  xcu += "</oor:items>\n";
  // Written again for every run: the refusing port is the run's own.
  write_working_file(user + "/registrymodifications.xcu",
                     std::span(reinterpret_cast<const std::uint8_t*>(xcu.data()), xcu.size()));
}

std::vector<std::string> browser_network_switches(const std::string& proxy_url) {
  // "<-loopback>" takes back the browser's own exception for this machine.
  return {"--proxy-server=" + proxy_url, "--proxy-bypass-list=<-loopback>",
          "--host-resolver-rules=MAP * ~NOTFOUND"};
}

std::string with_closed_policy(std::string_view html) {
  // UTF-16 input needs the tag in its own encoding, or the parser would read pairs of its ASCII
  // bytes as unrelated characters. "<" becomes 3C 00 in little-endian text and 00 3C in
  // big-endian.
  if (html.starts_with("\xFF\xFE") || html.starts_with("\xFE\xFF")) {
    const bool big_endian = html[0] == '\xFE';
    std::string wide;
    for (const char c : kClosedPolicy) {
      if (big_endian) wide += '\0';
      wide += c;
      if (!big_endian) wide += '\0';
    }
    return std::string(html.substr(0, 2)) + wide + std::string(html.substr(2));
  }
  // "at" is where the tag goes, while "p" only looks ahead over white space. Without a declaration
  // the tag stays right behind the byte-order mark, or at the very start.
  std::size_t at = html.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t p = at;
  while (p < html.size() &&
         (html[p] == ' ' || html[p] == '\t' || html[p] == '\r' || html[p] == '\n' || html[p] == '\f')) {
    ++p;
  }
  // Before the declaration the page would be drawn in quirks mode.
  if (starts_with_ignoring_case(html.substr(p), "<!doctype")) {
    const std::size_t close = html.find('>', p);
    // In "<!DOCTYPE html><p>" the bracket is at index 14, so the tag goes in at 15. An unclosed
    // declaration leaves the insertion point where it was.
    if (close != std::string_view::npos) at = close + 1;
  }
  return std::string(html.substr(0, at)) + std::string(kClosedPolicy) + std::string(html.substr(at));
}

}  // namespace rz::engine
