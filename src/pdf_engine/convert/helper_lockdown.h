#pragma once
// What holds LibreOffice and Chromium to their input where the sandbox is not
// available (platform/process/sandbox.h): their own settings. Both send every
// request through a proxy that refuses every connection, Chromium resolves no
// host name, LibreOffice loads no linked picture, and Chromium prints a copy
// of the page whose security policy lets it load nothing but what it holds
// itself (no frames, objects, pictures by address, outside styles or fonts,
// and no script at all).

#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

// A port on the loopback address that refuses every connection while this
// object lives: a socket bound to it that never listens, so no other program
// can take the port meanwhile.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  // "http://127.0.0.1:PORT", or empty when no socket could be bound (then the
  // address of the discard port, which nothing should serve, stands in).
  std::string proxy_url() const;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The proxy variables that programs and their libraries read, all set to
// `proxy_url`, and no exceptions: "NAME=value" entries for the child.
std::vector<std::string> proxy_environment(const std::string& proxy_url);

// Writes LibreOffice's settings into the profile at `profile_folder` (the
// folder named by -env:UserInstallation) unless it holds them already:
// linked pictures blocked, the proxy at `port` for every scheme.
void lock_down_libreoffice_profile(const std::string& profile_folder, int port);

// Chromium's switches that send every request through the proxy and resolve
// no host name.
std::vector<std::string> browser_network_switches(const std::string& proxy_url);

// `html` with a security policy inserted where the parser puts it in the
// head (after a byte-order mark and a document type declaration): nothing
// may load from anywhere but the page itself and data: addresses, and no
// script runs.
std::string with_closed_policy(std::string_view html);

}  // namespace rz::engine
