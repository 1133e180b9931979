// The file-system service: file and folder operations for the page, each checked against the
// scope on the normalised path, plus write handles ("create"/"open", "write", and
// "plugin:resources|close"). Bytes travel raw in both directions.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channel/command_table.h"
#include "commands/path_grants.h"
#include "shell/fs_scope.h"

namespace stowmark::shell::services {

struct FsServiceOptions {
  std::vector<std::string> patterns = default_fs_scope();
  // Asked on every call, so the folders follow the environment the process runs in.
  std::function<ScopeRoots()> roots;
  // The folders relative paths are resolved against, by `baseDir` name.
  std::function<std::optional<std::filesystem::path>(const std::string& base_dir)> base_dir;
  commands::PathGrants* grants = nullptr;
};

// Roots and base folders from the process environment (XDG variables, HOME). When the
// downloads folder falls back to the home folder, the scope uses "~/Downloads" instead, so the
// scope never opens the whole home folder.
FsServiceOptions fs_options_from_environment();

void register_fs_service(channel::CommandTable& table, FsServiceOptions options);

}  // namespace stowmark::shell::services
