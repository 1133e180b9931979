// The file-system scope: which normalised paths the page's file-system calls may touch.
// Patterns start with a folder variable ("$APPDATA/Projects/**"); "*" matches within one path
// component, "**" any number of components (none included). A pattern that does not start
// with a variable or "/" (for instance the file-URL form "file:///**") matches no plain path.
// Pure: the caller resolves the folders and normalises the path before asking.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace stowmark::shell {

// The folders the variables stand for, already normalised; an empty path means the folder
// is unknown and every pattern using its variable matches nothing.
struct ScopeRoots {
  std::filesystem::path app_data;        // $APPDATA
  std::filesystem::path app_local_data;  // $APPLOCALDATA
  std::filesystem::path download;        // $DOWNLOAD
};

// True when `normalized` (absolute, no "..", symlinks resolved) matches one pattern.
bool scope_allows(const std::vector<std::string>& patterns, const ScopeRoots& roots,
                  const std::filesystem::path& normalized);

// The app's file-system scope and the narrower scope of the asset protocol.
const std::vector<std::string>& default_fs_scope();
const std::vector<std::string>& default_asset_scope();

}  // namespace stowmark::shell
