#pragma once
// A scripted TCP server on 127.0.0.1 for code that makes outgoing requests:
// it never touches the outside network, answers each connection with what the
// test says, and counts the connections it accepted.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scoped_env.h"

namespace rz::test {

class LoopbackServer {
 public:
  struct Reply {
    std::string bytes;       // written as they are, right after the request head
    bool hold_open = false;  // then keep the connection open, silent, until stop()
  };
  // Given the request head (up to the blank line); runs on the server's thread.
  using Handler = std::function<Reply(const std::string& request)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view scheme = "http", std::string_view path = "/") const;
  // Closes every connection and the listener; afterwards connections() is final.
  void stop();
  int connections() const { return connections_.load(); }
  // Request heads in the order they arrived.
  std::vector<std::string> requests() const;

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::vector<std::string> requests_;
  std::thread acceptor_;
};

// A complete HTTP/1.1 response with Content-Length, closing the connection.
std::string http_response(int status, std::string_view body, std::string_view content_type = "application/json");
// A redirect to `location`.
std::string http_redirect(std::string_view location);

// A port on 127.0.0.1 that nothing listens on (connections are refused).
int unused_loopback_port();

}  // namespace rz::test
