// Shows a folder of the application in the system's file manager. The page can pass any
// string, so only existing folders inside the application data folder are opened: a file
// or an address would be handed to whatever program the desktop associates with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stowmark {

// True when the opener ran and exited with success; false for a refused path or a failed
// opener.
bool show_folder(const std::filesystem::path& app_data_dir, const std::string& path);

// The folder to open, resolved (symbolic links and "..") when `path` is an absolute path of
// an existing folder strictly inside `app_data_dir`; nullopt otherwise. A trailing
// separator is allowed; anything starting with "-" or holding a NUL byte is refused.
std::optional<std::filesystem::path> openable_folder(const std::filesystem::path& app_data_dir,
                                                     const std::string& path);

// The desktop's opener: {"xdg-open"}, else {"gio", "open"}; empty when neither is on PATH.
std::vector<std::string> system_opener();

// Runs `opener` + `target` as one argument vector (no shell) and waits for it; true on
// exit status 0.
bool run_opener(const std::vector<std::string>& opener, const std::string& target);

}  // namespace stowmark
