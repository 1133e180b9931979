// One blocking HTTP exchange over libcurl, for worker threads. Every request has a time-out
// and a body limit (a server must not be able to fill the memory or the disk); certificate
// checks stay on; proxies come from the environment as libcurl reads them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stowmark::net {

// The largest response body a request accepts unless it sets its own limit: ample for the
// JSON documents the host fetches. A longer body fails the exchange.
inline constexpr uint64_t kMaxResponseBody = uint64_t{8} << 20;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{10000};
  // Bytes of body accepted, collected or streamed; more (or a longer announced length) ends
  // the transfer with a failure that says so.
  uint64_t max_body = kMaxResponseBody;
  // Off for requests the page makes: a redirect must not lead outside the allowed addresses.
  bool follow_redirects = true;
  // An explicit proxy address; empty leaves libcurl's own choice from the environment.
  std::string proxy;
  // Called with each received piece of the body instead of collecting it, when set.
  // Returning false aborts the transfer.
  std::function<bool(const char* data, size_t size)> on_body_chunk;
  // Called once the response headers are in, with the announced length (-1 if unknown).
  std::function<void(long status, int64_t content_length)> on_headers;
};

struct HttpResponse {
  bool ok = false;       // a response came back (any status)
  std::string error;     // transport error text when !ok
  long status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

HttpResponse http_send(const HttpRequest& request);

}  // namespace stowmark::net
