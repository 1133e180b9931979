// A tiny HTTP/1.1 server on 127.0.0.1 that stands in for the report endpoint in tests: it
// records every request (method, target, headers, body) and answers 200.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stowmark::testing_support {

// An entry is stored once its whole body has arrived; a repeated header keeps its last value.
struct RecordedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

class LocalHttpServer {
 public:
  LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays 0, so the kernel picks a free port at bind and getsockname reads it back;
    // several servers can thus run side by side.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() polls listener_ straight away.
    thread_ = std::thread([this] { serve(); });
  }
  // Join before closing: serve() may still be polling or accepting on listener_ until it sees
  // stop_.
  ~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  std::string dsn(const std::string& project = "42") const {
    return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(port_) + "/" +
           project;
  }

  // Waits until at least count requests arrived; returns what arrived.
  std::vector<RecordedRequest> wait_for(size_t count, std::chrono::milliseconds timeout) {
    // The result is a copy made under the lock; after a timeout it may hold fewer than count
    // requests, so callers check its size.
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
    return requests_;
  }
  std::vector<RecordedRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 50 ms limit lets the loop look at stop_ again when no client connects.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }

  // Appends one chunk to buffer. False means 5 seconds of silence, a closed connection or an
  // error, and handle() then drops the request unrecorded.
  static bool read_more(int fd, std::string& buffer) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(got));
    return true;
  }

  void handle(int fd) {
    std::string buffer;
    size_t header_end;
    // The last read may already carry the start of the body behind the blank line.
    while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more(fd, buffer)) return;
    }
    RecordedRequest request;
    const std::string head = buffer.substr(0, header_end);
    size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    request.method = request_line.substr(0, request_line.find(' '));
    // In "POST /api/42/envelope/ HTTP/1.1" the method takes 4 characters and the last space is at
    // 22, so the target is 22 - 4 - 1 = 17 characters from position 5.
    request.target = request_line.substr(request.method.size() + 1,
                                         request_line.rfind(' ') - request.method.size() - 1);
    // line_end is the position of the CRLF before the line being read; npos ends the loop.
    while (line_end != std::string::npos && line_end < head.size()) {
      const size_t next = head.find("\r\n", line_end + 2);
      const std::string line = head.substr(
          line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      line_end = next;
    }
    // A client that sends Expect may hold its body back until this interim reply comes.
    if (request.headers.count("expect")) {
      const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
      ::send(fd, go_on.data(), go_on.size(), MSG_NOSIGNAL);
    }
    const size_t length =
        request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    std::string body = buffer.substr(header_end + 4);
    while (body.size() < length) {
      if (!read_more(fd, body)) return;
    }
    request.body = body.substr(0, length);
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
        "Connection: close\r\n\r\n{}";
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    // Recorded after the answer is sent, so a client may see its 200 before the entry exists;
    // wait_for() bridges that gap, requests() does not.
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    arrived_.notify_all();
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace stowmark::testing_support
