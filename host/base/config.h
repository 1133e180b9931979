// The built-in configuration: identity, the main window, endpoints. Endpoint values come
// from the build and can be overridden by environment variables at run time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace stowmark {

namespace app {
inline constexpr const char* kProductName = "Stowmark By Larkspan";
inline constexpr const char* kVersion = "1.0.8";
inline constexpr const char* kIdentifier = "StowmarkByLarkspan";
inline constexpr const char* kPackageName = "app";
inline constexpr const char* kShellVersion = "1.0.0";  // our own web-view shell
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowTitle = "Stowmark By Larkspan";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 800;
inline constexpr const char* kStartPage = "index.html";
inline constexpr const char* kPageOrigin = "app://localhost";
}  // namespace app

struct Endpoints {
  std::string update_url;
  std::string api_url;
  std::string uuid_url;
  std::string versions_url;
  std::string help_url;
  std::string chat_url;
  std::string source_url;
  std::string update_public_key;  // build setting only: never read from the environment
};

// Build values with STOWMARK_* environment overrides applied (read once).
const Endpoints& endpoints();

// Makes the program trust another update signing key than the build setting. Only a program's
// own code can call it, before start-up (the test program trusts the test key, so its update
// path runs end to end); nothing at run time, no environment variable or page, reaches it.
void trust_update_key_instead(std::string base64_key);

// The release name reported with crash reports: "app@1.0.8".
std::string release_name();

// "$XDG_DATA_HOME/StowmarkByLarkspan" (XDG default ~/.local/share); nullopt without a home.
std::optional<std::filesystem::path> resolve_app_data_dir();
// The user's downloads folder: XDG user dir "DOWNLOAD", else the home folder.
std::optional<std::filesystem::path> resolve_download_dir();
// The host log folder: the "logs" folder of the data folder.
std::filesystem::path log_dir(const std::filesystem::path& app_data_dir);

}  // namespace stowmark
