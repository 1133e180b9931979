/*
 * Splits a DSN string into its parts and builds from them the endpoint URL and the authentication
 * header. parse_dsn works from left to right through scheme, credentials, host and port, then
 * takes the project id from the end of the path. It returns nullopt at the first part that does
 * not fit, so a Dsn it returns has a key, a host and a project id.
 */
#include "crash/dsn.h"

#include <algorithm>
#include <cctype>

namespace stowmark::crash {
namespace {

bool all_digits(std::string_view text) {
  // Empty text fails, so a host followed by a bare colon is refused. The unsigned char parameter
  // matters because isdigit is undefined for negative values.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool has_forbidden_characters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) {
    // The first test covers the space and all control characters, line breaks included. The parts
    // are later pasted into a URL and a header, where these characters would change the structure.
    return c <= ' ' || c == 0x7f || c == '?' || c == '#' || c == '\\';
  });
}

}  // namespace

std::optional<Dsn> parse_dsn(std::string_view text) {
  if (has_forbidden_characters(text)) return std::nullopt;
  Dsn dsn;
  dsn.original = std::string(text);
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  dsn.scheme = std::string(text.substr(0, scheme_end));
  std::transform(dsn.scheme.begin(), dsn.scheme.end(), dsn.scheme.begin(), ::tolower);
  if (dsn.scheme != "http" && dsn.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(scheme_end + 3);

  const auto authority_end = rest.find('/');
  if (authority_end == std::string_view::npos) return std::nullopt;  // no project
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view path = rest.substr(authority_end);

  // The last '@' separates the credentials, so an earlier one stays in the key or secret.
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view user = authority.substr(0, at);
  std::string_view host_port = authority.substr(at + 1);
  const auto colon = user.find(':');
  // Without a colon the position is npos, and substr takes the whole text as the key.
  dsn.public_key = std::string(user.substr(0, colon));
  if (colon != std::string_view::npos) dsn.secret_key = std::string(user.substr(colon + 1));
  if (dsn.public_key.empty()) return std::nullopt;

  // A bracketed host may contain colons, so the port is looked for only after the bracket:
  // "[a:b]:90" gives host "[a:b]" and port "90". Empty brackets are refused.
  if (host_port.starts_with('[')) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    dsn.host = std::string(host_port.substr(0, close + 1));
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return std::nullopt;
      dsn.port = std::string(after.substr(1));
      if (!all_digits(dsn.port)) return std::nullopt;
    }
  } else {
    const auto port_colon = host_port.rfind(':');
    dsn.host = std::string(host_port.substr(0, port_colon));
    if (port_colon != std::string_view::npos) {
      dsn.port = std::string(host_port.substr(port_colon + 1));
      if (!all_digits(dsn.port)) return std::nullopt;
    }
  }
  if (dsn.host.empty() || dsn.host.find('@') != std::string::npos) return std::nullopt;

  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  // The path still starts with a slash, so one is always found. "/sub/42/" has been trimmed to
  // "/sub/42" and gives project "42" with path "/sub"; "/42" gives an empty path, and "/" alone
  // has no project and is refused.
  const auto last_slash = path.rfind('/');
  dsn.project_id = std::string(path.substr(last_slash + 1));
  dsn.path = std::string(path.substr(0, last_slash));
  if (dsn.project_id.empty()) return std::nullopt;
  return dsn;
}

std::string Dsn::envelope_url() const {
  std::string url = scheme + "://" + host;
  if (!port.empty()) url += ":" + port;
  return url + path + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header(std::string_view client_name) const {
  std::string value = "Sentry sentry_version=7, sentry_client=" + std::string(client_name) +
                      ", sentry_key=" + public_key;
  // An empty secret, as in "key:", is treated like a missing one.
  if (!secret_key.empty()) value += ", sentry_secret=" + secret_key;
  return value;
}

}  // namespace stowmark::crash
