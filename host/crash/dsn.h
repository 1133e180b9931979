// The crash-report endpoint address ("https://<public
// key>[:<secret>]@host[:port][/path]/<project>") and what the transport derives from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stowmark::crash {

struct Dsn {
  std::string original;
  std::string scheme;  // "http" or "https"
  std::string public_key;
  std::string secret_key;  // old-style addresses only; usually empty
  std::string host;        // as written, brackets kept for IPv6 literals
  std::string port;        // empty for the scheme's default
  std::string path;        // prefix before the project, no trailing slash ("" or "/sub")
  std::string project_id;

  // "<scheme>://<host>[:<port>]<path>/api/<project>/envelope/"
  std::string envelope_url() const;
  // The value of the "X-Sentry-Auth" header.
  std::string auth_header(std::string_view client_name) const;
};

std::optional<Dsn> parse_dsn(std::string_view text);

}  // namespace stowmark::crash
