// A small HTTP/1.1 server on 127.0.0.1 for tests: an ephemeral port, scripted responses per
// path, and a record of the requests it received. One connection at a time, each closed
// after its response; "Expect: 100-continue" is honoured, and a client that stops sending
// for five seconds is dropped so the server can always shut down.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace stowmark::test_support {

class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
  };

  struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Send the status line and headers announcing `body`, then only this many body bytes
    // before closing: a transfer cut short after the response started.
    std::optional<size_t> truncate_body_at;
    // False leaves Content-Length out: the body then ends when the connection closes, so the
    // client cannot know its size in advance.
    bool announce_length = true;
  };

  using Handler = std::function<Response(const Request&)>;

  LocalHttpServer();  // binds and starts serving; check started()
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool started() const { return listen_fd_ >= 0; }
  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

  // Scripts the answer for requests whose path (without query) equals `path`. Unscripted
  // paths get 404.
  void respond(const std::string& path, Response response);
  // Overrides scripting: every request is answered by `handler`.
  void handle(Handler handler);

  std::vector<Request> requests() const;
  // Waits until at least `count` requests arrived or `timeout` passed; returns what arrived.
  std::vector<Request> wait_for(size_t count, std::chrono::milliseconds timeout);

 private:
  void serve();
  void answer(int client);
  Response response_for(const Request& request);

  int listen_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, Response> scripted_;
  Handler handler_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// A loopback port that nothing listens on (bound once to pick it, then released).
uint16_t unused_loopback_port();

}  // namespace stowmark::test_support
