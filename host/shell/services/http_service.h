// Host-side HTTP for the page ("plugin:http|fetch"), limited to the configured endpoints.
#pragma once

#include <string>
#include <vector>

#include "channel/command_table.h"

namespace stowmark::shell::services {

// True when `url` is one of the non-empty `bases` or lies below one: same scheme, host and
// port character for character, then the base's path followed by "/" or nothing. URLs with
// dot segments, white space, control characters or backslashes are refused, as they could
// be read differently by the transfer library.
bool http_url_allowed(const std::string& url, const std::vector<std::string>& bases);

// The longest time-out a page request may ask for, in milliseconds.
inline constexpr int kMaxHttpTimeoutMs = 10000;

// `bases` are read once per call, so a test can pass its own list.
void register_http_service(channel::CommandTable& table, std::vector<std::string> bases);
// The configured API, UUID and game-version addresses.
std::vector<std::string> configured_http_bases();

}  // namespace stowmark::shell::services
