/*
 * Settles each endpoint from its environment variable or, when that is unset, from the build, and
 * works out the data, download and log folders from HOME and the XDG variables. The endpoint table
 * is built once, on the first call of endpoints(), so a replacement update key has to be stored
 * before that call. The folder functions read the environment anew on each call and create nothing
 * on disk.
 */
#include "base/config.h"

#include <cstdlib>
#include <fstream>

#include "base/build_config.h"

namespace stowmark {
namespace fs = std::filesystem;
namespace {

// A variable that is set but empty still overrides the build value; only an unset one falls back.
std::string setting(const char* env_name, const char* build_value) {
  const char* env = std::getenv(env_name);
  return env ? std::string(env) : std::string(build_value);
}

std::optional<fs::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home);
}

// Reads XDG_DOWNLOAD_DIR from "$XDG_CONFIG_HOME/user-dirs.dirs" ("$HOME/..." form).
std::optional<fs::path> xdg_user_download_dir(const fs::path& home) {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const fs::path config = (config_home && *config_home) ? fs::path(config_home) : home / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    static const std::string key = "XDG_DOWNLOAD_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Downloads" leaves "/Downloads" after the five characters of "$HOME"; relative_path()
    // drops the leading slash, since joining an absolute path would replace `home` altogether.
    if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
    // Any other relative value is passed over and the scan goes on to later lines.
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return std::nullopt;
}

}  // namespace

namespace {
std::optional<std::string>& update_key_override() {
  static std::optional<std::string> key;
  return key;
}
}  // namespace

void trust_update_key_instead(std::string base64_key) { update_key_override() = std::move(base64_key); }

const Endpoints& endpoints() {
  // A static local is initialised once, so later changes to the environment or the key override
  // have no effect.
  static const Endpoints values{
      setting("STOWMARK_UPDATE_URL", build::kUpdateUrl),
      setting("STOWMARK_API_URL", build::kApiUrl),
      setting("STOWMARK_UUID_URL", build::kUuidUrl),
      setting("STOWMARK_VERSIONS_URL", build::kVersionsUrl),
      setting("STOWMARK_HELP_URL", build::kHelpUrl),
      setting("STOWMARK_CHAT_URL", build::kChatUrl),
      setting("STOWMARK_SOURCE_URL", build::kSourceUrl),
      update_key_override().value_or(build::kUpdatePublicKey),
  };
  return values;
}

std::string release_name() { return std::string(app::kPackageName) + "@" + app::kVersion; }

std::optional<fs::path> resolve_app_data_dir() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid per the XDG rules and are ignored.
  if (data_home && *data_home == '/') return fs::path(data_home) / app::kIdentifier;
  const auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / app::kIdentifier;
}

std::optional<fs::path> resolve_download_dir() {
  const auto home = home_dir();
  if (!home) return std::nullopt;
  if (auto dir = xdg_user_download_dir(*home)) return dir;
  return home;
}

fs::path log_dir(const fs::path& app_data_dir) { return app_data_dir / "logs"; }

}  // namespace stowmark
