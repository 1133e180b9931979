// The path service: the app's well-known folders ("plugin:path|resolve_directory"). The pure
// path arithmetic (join, normalize, ...) is done in the page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "channel/command_table.h"

namespace stowmark::shell::services {

// "AppData", "AppLocalData" (the same folder on Linux), "Download", "Home", "AppLog";
// nullopt for an unknown name or a folder that cannot be resolved.
std::optional<std::filesystem::path> resolve_directory(const std::string& name);

void register_path_service(channel::CommandTable& table);

}  // namespace stowmark::shell::services
