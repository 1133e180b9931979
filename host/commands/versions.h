// The list of released game versions for Windows, read from the public version document.
// Fetched on every call: nothing is cached, on disk or in memory.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.h"

namespace stowmark {

// {"versions": [...], "stable": "..."}, from one GET with a 10 s time-out. Failures carry one of
// the messages "Failed to fetch Minecraft versions: ...", "Failed to read Minecraft versions: ...",
// "Failed to parse Minecraft versions: ...". The HTTP status is not looked at: an error
// page fails to parse.
Result<nlohmann::json> get_bedrock_windows_versions(const std::string& url);

// The document's "windows" member reduced to exactly "versions" (array of strings) and
// "stable" (string); nullopt with `error` set when the text is not such a document.
std::optional<nlohmann::json> parse_versions_file(const std::string& text, std::string* error);

}  // namespace stowmark
