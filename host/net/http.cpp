/*
 * Performs one HTTP request on a fresh libcurl handle and blocks until it ends. http_send sets the
 * options and runs the transfer, during which libcurl calls on_header for each header line and
 * on_write for each piece of body. Both work on objects on http_send's stack: on_header fills the
 * response, and on_write uses the Transfer to count bytes, report the headers once and either
 * stream or collect the body. Afterwards http_send turns the libcurl result and the size flag into
 * ok or an error text.
 */
#include "net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "base/version.h"

namespace stowmark::net {
namespace {

void ensure_global_init() {
  static std::once_flag once;
  // Global set-up must be finished before a handle is used, and several workers may send their
  // first request at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpRequest* request;
  HttpResponse* response;
  CURL* curl;
  bool headers_reported = false;
  uint64_t received = 0;
  bool too_large = false;

  void report_headers() {
    if (headers_reported) return;
    // Reached from every on_write call and again after the transfer, so the flag is what limits
    // the callback to one call.
    headers_reported = true;
    if (!request->on_headers) return;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    request->on_headers(status, static_cast<int64_t>(length));
  }
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  transfer->report_headers();
  transfer->received += bytes;
  // Counted before the piece is stored or passed on, so nothing over the limit gets through. With
  // a limit of 100 and 90 received, a piece of 20 makes 110 and is refused whole; exactly 100 is
  // accepted.
  if (transfer->received > transfer->request->max_body) {
    transfer->too_large = true;
    return 0;  // aborts the transfer
  }
  if (transfer->request->on_body_chunk) {
    // Returning a count other than the one offered makes libcurl stop with a write error, which is
    // how the caller's false aborts the transfer.
    return transfer->request->on_body_chunk(data, bytes) ? bytes : 0;
  }
  transfer->response->body.append(data, bytes);
  return bytes;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  const size_t bytes = size * count;
  std::string line(data, bytes);
  // Each response in a redirect chain starts with its own status line, so only the last one's
  // headers remain.
  if (line.rfind("HTTP/", 0) == 0) response->headers.clear();  // a new response (redirect)
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t\r\n");
    // Trims blanks and the line end: " text/html\r\n" becomes "text/html". A value of blanks only
    // becomes empty.
    value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    // Assignment means that a repeated header keeps only its last value.
    response->headers[name] = value;
  }
  return bytes;
}

std::string too_large_error(uint64_t limit) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  // Whole multiples read as MiB: 8388608 gives "8 MiB", 1500 gives "1500 bytes".
  const std::string amount =
      limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bytes";
  return "the response body is larger than the limit of " + amount;
}

}  // namespace

HttpResponse http_send(const HttpRequest& request) {
  ensure_global_init();
  HttpResponse response;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    response.error = "could not create an HTTP handle";
    return response;
  }
  Transfer transfer{&request, &response, curl.get()};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // Keeps libcurl from using signals for time-outs, which are process-wide and unsuitable for
  // worker threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this limit a redirect could pick a different set of schemes from the one allowed for
  // the first address.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  // Connecting gets at most ten seconds of the total: a 30000 ms time-out gives 10000, one of 4000
  // stays 4000.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min<int64_t>(request.timeout.count(), 10000)));
  static const std::string user_agent = std::string("Stowmark/") + app::kVersion;
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  // Refuses an announced length over the limit before any of the body arrives; on_write
  // counts what actually arrives.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);
  if (!request.proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy.c_str());
  // CUSTOMREQUEST only changes the method word; NOBODY tells libcurl not to wait for a body that a
  // HEAD response never carries.
  if (request.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  // POST and PUT come here even with an empty body, so that a length of zero is sent.
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    // libcurl keeps this pointer without copying, so request.body must stay unchanged until the
    // transfer ends. The explicit size below lets the body contain NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  // libcurl does not copy the list either, so its owner lives until http_send returns.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);
  // A response without a body never reaches on_write, so its headers are reported here.
  transfer.report_headers();
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  // Checked before the general error, because a stop in on_write would otherwise read as a plain
  // write error. The partial body is dropped, while status and headers stay filled in.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    response.body.clear();
    response.error = too_large_error(request.max_body);
    return response;
  }
  if (code != CURLE_OK) {
    response.error = curl_easy_strerror(code);
    return response;
  }
  response.ok = true;
  return response;
}

}  // namespace stowmark::net
