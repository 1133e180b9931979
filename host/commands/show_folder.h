// Shows a folder of the application in the system's file manager. The page can pass any
// string, so only existing folders inside the application data folder are opened, plus the
// folders the caller vouches for as chosen by the user in this run (the folder holding an
// archive picked in a save dialog): a file or an address would be handed to whatever
// program the desktop associates with it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stowmark {

// Answers for a resolved, existing folder outside the data folder whether it may be opened.
using ChosenFolder = std::function<bool(const std::filesystem::path& folder)>;

// True when the opener ran and exited with success; false for a refused path or a failed
// opener.
bool show_folder(const std::filesystem::path& app_data_dir, const std::string& path,
                 const ChosenFolder& chosen = {});

// The folder to open, resolved (symbolic links and "..") when `path` is an absolute path of
// an existing folder strictly inside `app_data_dir`, or one that `chosen` accepts once
// resolved; nullopt otherwise. A trailing separator is allowed; anything starting with "-"
// or holding a NUL byte is refused whoever vouches for it.
std::optional<std::filesystem::path> openable_folder(const std::filesystem::path& app_data_dir,
                                                     const std::string& path,
                                                     const ChosenFolder& chosen = {});

// The desktop's opener: {"xdg-open"}, else {"gio", "open"}; empty when neither is on PATH.
std::vector<std::string> system_opener();

// Runs `opener` + `target` as one argument vector (no shell) and waits for it; true on
// exit status 0.
bool run_opener(const std::vector<std::string>& opener, const std::string& target);

}  // namespace stowmark
