/*
 * Lets the page send HTTP requests through the host, but only to addresses at or below a fixed
 * list of bases. A call reaches fetch on a worker, which checks the URL before it looks at the
 * method, headers, body or time-out, and sends nothing unless all of them pass. The URL check
 * compares text rather than resolving anything, so it first refuses spellings that another parser
 * might read differently. Replies are turned into JSON with the status, headers and body, while
 * bad arguments and failed transfers come back as error responses.
 */
#include "shell/services/http_service.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/config.h"
#include "net/http.h"
#include "shell/services/service.h"
#include "shell/services/utf8.h"

namespace stowmark::shell::services {

namespace {

struct UrlParts {
  std::string scheme;
  std::string authority;
  std::string rest;  // path, query and fragment, as written
};

std::optional<UrlParts> split_url(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = url.substr(0, colon);
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  const auto start = colon + 3;
  const auto end = url.find_first_of("/?#", start);
  parts.authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (parts.authority.empty()) return std::nullopt;
  parts.rest = end == std::string::npos ? "" : url.substr(end);
  return parts;
}

// Only the path counts, so dots in a query or fragment do no harm. Lower-casing first lets one
// search find both %2E and %2e: "/a/%2E./b" yields the segments "", "a", ".." and "b", and is
// reported.
bool has_dot_segment(const std::string& rest) {
  std::string path = rest.substr(0, rest.find_first_of("?#"));
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    std::string segment =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Each replacement shortens the segment by two characters, so the loop ends.
    for (size_t at; (at = segment.find("%2e")) != std::string::npos;) segment.replace(at, 3, ".");
    if (segment == "." || segment == "..") return true;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

bool plain_characters(const std::string& url) {
  return std::none_of(url.begin(), url.end(),
                      [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == '\\'; });
}

// A CR or LF would end the header line and let the value start another one; a NUL could cut the
// text short in C string handling.
bool header_safe(const std::string& text) {
  return text.find_first_of("\r\n", 0) == std::string::npos && text.find('\0') == std::string::npos;
}

IpcResponse fetch(const IpcRequest& request, const std::vector<std::string>& bases) {
  const auto url = string_arg(request, "url");
  if (!url) return IpcResponse::fail(invalid_args(request, "url", "expected a string"));
  if (!http_url_allowed(*url, bases)) {
    return IpcResponse::fail("url \"" + *url +
                             "\" is not allowed: the page may only reach the "
                             "configured endpoints");
  }
  net::HttpRequest out;
  // Only the first URL is checked against the bases, so following a redirect could lead to an
  // address outside them.
  out.follow_redirects = false;
  out.url = *url;
  const auto method = optional_string_arg(request, "method", "GET");
  if (!method || method->empty() ||
      !std::all_of(method->begin(), method->end(),
                   [](unsigned char c) { return std::isalpha(c); })) {
    return IpcResponse::fail(invalid_args(request, "method", "expected an HTTP method"));
  }
  out.method = *method;
  std::transform(out.method.begin(), out.method.end(), out.method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (const auto it = request.args.find("headers"); it != request.args.end() && !it->is_null()) {
    if (!it->is_object())
      return IpcResponse::fail(invalid_args(request, "headers", "expected an object"));
    for (const auto& [name, value] : it->items()) {
      // A colon in the name would move the point where the name ends and the value begins.
      if (!value.is_string() || name.empty() || !header_safe(name) ||
          !header_safe(value.get<std::string>()) || name.find(':') != std::string::npos) {
        return IpcResponse::fail(invalid_args(request, "headers", "invalid header " + name));
      }
      out.headers.emplace_back(name, value.get<std::string>());
    }
  }
  const auto body = optional_string_arg(request, "body");
  if (!body) return IpcResponse::fail(invalid_args(request, "body", "expected a string"));
  out.body = *body;
  int64_t timeout = kMaxHttpTimeoutMs;
  if (const auto it = request.args.find("timeout"); it != request.args.end() && !it->is_null()) {
    if (!it->is_number())
      return IpcResponse::fail(invalid_args(request, "timeout", "expected milliseconds"));
    const double asked = it->get<double>();
    // Values below 1 keep the maximum instead of meaning "no wait", and the cap is applied before
    // the cast so a huge number cannot overflow it: 0 gives 10000, 2500.7 gives 2500 and 60000
    // gives 10000.
    if (asked >= 1) timeout = static_cast<int64_t>(std::min<double>(asked, kMaxHttpTimeoutMs));
  }
  out.timeout = std::chrono::milliseconds(timeout);

  const net::HttpResponse response = net::http_send(out);
  if (!response.ok) {
    return IpcResponse::fail("http request to " + *url + " failed: " + response.error);
  }
  nlohmann::json headers = nlohmann::json::object();
  // JSON strings must be valid UTF-8, and nlohmann's default dump throws on other bytes, so names,
  // values and body are all converted. If a header name repeats, the last value replaces the
  // earlier ones.
  for (const auto& [name, value] : response.headers)
    headers[to_valid_utf8(name)] = to_valid_utf8(value);
  return IpcResponse::json({{"status", response.status},
                            {"headers", std::move(headers)},
                            {"body", to_valid_utf8(response.body)}});
}

}  // namespace

bool http_url_allowed(const std::string& url, const std::vector<std::string>& bases) {
  if (!plain_characters(url)) return false;
  const auto target = split_url(url);
  if (!target || has_dot_segment(target->rest)) return false;
  for (const auto& base_text : bases) {
    // An unset endpoint matches nothing and is skipped.
    if (base_text.empty()) continue;
    const auto base = split_url(base_text);
    if (!base || base->scheme != target->scheme || base->authority != target->authority) continue;
    // Trailing slashes go so that "/v1/" and "/v1" act alike. A base that is only a host ends up
    // with an empty path and admits every path on that host.
    std::string base_path = base->rest.substr(0, base->rest.find_first_of("?#"));
    while (!base_path.empty() && base_path.back() == '/') base_path.pop_back();
    if (target->rest == base_path) return true;
    // The added slash keeps the match on a segment boundary: base path "/v1" admits "/v1/x" but
    // not "/v10". "/v1?q=1" is refused too, because the query is part of the compared text.
    if (target->rest.rfind(base_path + "/", 0) == 0) return true;
  }
  return false;
}

std::vector<std::string> configured_http_bases() {
  const auto& e = endpoints();
  return {e.api_url, e.uuid_url, e.versions_url};
}

void register_http_service(channel::CommandTable& table, std::vector<std::string> bases) {
  // The handler owns its list of bases, so the caller's vector need not outlive registration.
  table.add_service("http", "fetch", RunOn::Worker, Grant::MainWindow,
                    answer_at_once([bases = std::move(bases)](const IpcRequest& request) {
                      return fetch(request, bases);
                    }));
}

}  // namespace stowmark::shell::services
