// Reading named arguments of a service call; a wrong or missing argument becomes the shell's
// usual "invalid args" rejection text.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ipc.h"

namespace stowmark::shell::services {

std::string invalid_args(const IpcRequest& request, std::string_view key, std::string_view why);

// A required string argument; nullopt when absent or not a string.
std::optional<std::string> string_arg(const IpcRequest& request, std::string_view key);
// An optional string argument: the fallback when absent or null, nullopt when of another type.
std::optional<std::string> optional_string_arg(const IpcRequest& request, std::string_view key,
                                               std::string fallback = {});
// An optional boolean argument; the fallback when absent or null, nullopt for other types.
std::optional<bool> bool_arg(const IpcRequest& request, std::string_view key, bool fallback);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, the way the page's text decoder does,
// so that any bytes can travel as a JSON string.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace stowmark::shell::services
