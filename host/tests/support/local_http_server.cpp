/*
 * Answers HTTP requests on loopback from one background thread. The constructor opens the
 * listening socket and a wake pipe, then starts serve(), which accepts a client and hands it to
 * answer(). That reads the request, has response_for() record it and choose a response, and sends
 * the result. The mutex guards the scripts, the handler and the record, which the tests and the
 * serving thread share. The descriptors need no lock: they are set before the thread starts and
 * closed after it is joined.
 */
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace stowmark::test_support {
namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, a client that
    // hung up early would end the whole test process with SIGPIPE.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Appends what the client sends next; false when it went away or stayed silent too long.
bool receive_more(int client, std::string* data) {
  // The five seconds apply to each wait, not to the request as a whole.
  pollfd waiting{client, POLLIN, 0};
  if (::poll(&waiting, 1, 5000) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  data->append(buffer, static_cast<size_t>(n));
  return true;
}

// Reads one request head and its Content-Length body; false when the client went away.
bool read_request(int client, LocalHttpServer::Request* request) {
  std::string data;
  size_t head_end = std::string::npos;
  // The whole buffer is searched again each time, since the blank line may be split between two
  // receives.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!receive_more(client, &data)) return false;
  }
  const std::string head = data.substr(0, head_end);
  // The receive that completed the head may already have brought part of the body.
  std::string body = data.substr(head_end + 4);

  size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  // If there was no first space, npos + 1 wraps to 0 and this search is harmless; the check below
  // rejects the line.
  const auto second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return false;
  request->method = request_line.substr(0, first_space);
  request->target = request_line.substr(first_space + 1, second_space - first_space - 1);

  // line_end marks the end of the previous line. The last header has no line break left in head,
  // so find gives npos, the line takes the rest and the loop ends.
  while (line_end != std::string::npos) {
    const size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line =
        head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    request->headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
  }

  // Stays 0 without a Content-Length header, which makes the body empty.
  size_t length = 0;
  if (const auto it = request->headers.find("content-length"); it != request->headers.end()) {
    length = std::stoul(it->second);
  }
  // A client that asked to be told to go on waits for this before it sends the body.
  if (request->headers.count("expect") && body.size() < length &&
      !send_all(client, "HTTP/1.1 100 Continue\r\n\r\n")) {
    return false;
  }
  while (body.size() < length) {
    if (!receive_more(client, &body)) return false;
  }
  // Bytes received beyond the announced length are dropped.
  request->body = body.substr(0, length);
  return true;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the kernel picks a free port
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
    ::close(fd);
    return;
  }
  // Set only once every step has succeeded, so started() stays false after a failure and no thread
  // is running.
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  if (thread_.joinable()) {
    const char byte = 0;
    (void)!::write(wake_pipe_[1], &byte, 1);
    // The thread polls the descriptors closed below, so it must end first. An answer in progress
    // is finished before it sees the wake byte.
    thread_.join();
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
  for (int fd : wake_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::respond(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  scripted_[path] = std::move(response);
}

void LocalHttpServer::handle(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::wait_for(size_t count,
                                                                std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The count covers all requests since the server started, so ones that came earlier satisfy it
  // at once.
  arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
  return requests_;
}

LocalHttpServer::Response LocalHttpServer::response_for(const Request& request) {
  std::lock_guard lock(mutex_);
  // Recorded before anything is sent, so a client that has its answer can rely on the request
  // being in requests().
  requests_.push_back(request);
  arrived_.notify_all();
  // The handler runs with the mutex held. It must not call respond(), handle(), requests() or
  // wait_for() on this server, which would lock the same mutex again.
  if (handler_) return handler_(request);
  // "/a?x=1" is looked up as "/a"; without a query, find gives npos and the whole target is used.
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (const auto it = scripted_.find(path); it != scripted_.end()) return it->second;
  return Response{404, "text/plain", "not found", {}, std::nullopt};
}

void LocalHttpServer::answer(int client) {
  Request request;
  if (!read_request(client, &request)) return;
  const Response response = response_for(request);
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  head += "Content-Type: " + response.content_type + "\r\n";
  if (response.announce_length) {
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  head += "Connection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  // Content-Length above still states the full size: a 100-byte body cut at 40 announces 100 and
  // sends 40. A cut beyond the end sends the whole body.
  const size_t body_bytes =
      std::min(response.body.size(), response.truncate_body_at.value_or(response.body.size()));
  // A HEAD request gets the same headers, length included, but no body.
  if (send_all(client, head) && request.method != "HEAD") {
    send_all(client, std::string_view(response.body).substr(0, body_bytes));
  }
}

void LocalHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listening socket, so shutdown wins over clients still waiting to be
    // accepted.
    if (fds[1].revents != 0) return;  // shutting down
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }
}

// Returns 0 when no port could be had. The port field stays 0 from the initialiser, which lets the
// kernel choose, and getsockname then reads the choice back.
uint16_t unused_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace stowmark::test_support
