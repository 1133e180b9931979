// The page's reports reach the native client through two operations. The decoding is kept
// apart from the service so it can be checked (and fuzzed) without a client.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowmark::crash {

// The events of one page envelope, in order; other item kinds (sessions, client reports,
// attachments) are left out: the native client keeps the one session of the run itself.
// nullopt with a reason when the envelope or one of its events is malformed, so nothing of
// a broken envelope is reported.
std::optional<std::vector<nlohmann::json>> events_from_page_envelope(std::string_view text,
                                                                     std::string* error);

// A breadcrumb with the members the format allows; nullopt when one has the wrong kind.
// The time stamp stays unset when missing (the client sets it to now).
std::optional<nlohmann::json> breadcrumb_from_page(const nlohmann::json& value, std::string* error);

}  // namespace stowmark::crash
