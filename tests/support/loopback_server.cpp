/*
 * Runs a small TCP server inside the test process. The constructor opens a listener on a port the
 * kernel picks and starts an acceptor thread, which gives each accepted socket a worker thread;
 * the worker reads the request head, records it, asks the handler for a reply and sends it.
 * Acceptor and workers share the lists guarded by mutex_. Sockets stay open in open_fds_ until
 * stop() has joined the threads.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace rz::test {
namespace {

int loopback_listener(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port = ntohs(address.sin_port);
  return fd;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed connection fail instead of raising SIGPIPE, which
    // would end the test process. send may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away: nothing more to say
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = loopback_listener(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stop();
}

std::string LoopbackServer::url(std::string_view scheme, std::string_view path) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackServer::accept_loop() {
  for (;;) {
    pollfd waiting{listener_, POLLIN, 0};
    // Read before the poll: if stop() sets the flag during the wait, the loop still makes another
    // pass with a zero timeout.
    const bool stopping = stopping_.load();
    // After stop() one last look without waiting, so a connection made just
    // before is still counted.
    if (::poll(&waiting, 1, stopping ? 0 : 20) > 0) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        connections_.fetch_add(1);
        std::lock_guard lock(mutex_);
        open_fds_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
        continue;
      }
    }
    if (stopping) return;
  }
}

void LoopbackServer::serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // A client that leaves before finishing its head is counted in connections() but missing from
    // requests().
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
  }
  // Workers may call the handler at the same time, so a handler must guard any state its calls
  // share.
  const Reply reply = handler_(head);
  write_all(fd, reply.bytes);
  if (reply.hold_open) {
    // Silent until stop() shuts the connection down (recv then returns 0).
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    return;
  }
  ::shutdown(fd, SHUT_WR);
}

void LoopbackServer::stop() {
  if (stopping_.exchange(true)) return;
  // The acceptor ends first, so no socket or worker is added once the lists are taken below.
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  // Joined without holding mutex_, which a worker may still need to record its request. The
  // descriptors are closed after the joins, so the kernel cannot reuse a number that a worker is
  // still using.
  for (auto& worker : workers) worker.join();
  for (const int fd : open_fds_) ::close(fd);
  ::close(listener_);
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string http_response(int status, std::string_view body, std::string_view content_type) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + std::string(content_type) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

std::string http_redirect(std::string_view location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

int unused_loopback_port() {
  int port = 0;
  ::close(loopback_listener(port));
  return port;
}

}  // namespace rz::test
