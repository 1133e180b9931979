/*
 * Works out which instance owns a data folder and carries paths given to the program over to the
 * page. hand_over_paths fills a mutex-guarded queue and then emits an event without a payload;
 * take_open_paths fetches and empties that queue, so paths that arrive before the page listens are
 * kept.
 */
#include "shell/launch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "base/config.h"
#include "commands/path_grants.h"
#include "shell/events.h"
#include "shell/services/service.h"

namespace stowmark::shell {
namespace fs = std::filesystem;
namespace {

constexpr const char* kBaseId = "com.larkspan.StowmarkByLarkspan";

std::mutex queue_mutex;
nlohmann::json queued_paths = nlohmann::json::array();

// FNV-1a: a stable, short name for a folder path (not a security boundary).
uint64_t fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string application_id(const fs::path& data_dir, const fs::path& default_data_dir) {
  // The comparison is on text alone: "/a/b/../c" and "/a/c" yield one id, while a symlink to the
  // folder yields another.
  const fs::path dir = data_dir.lexically_normal();
  if (dir == default_data_dir.lexically_normal()) return kBaseId;
  // Needs 19 bytes: ".D", 16 hex digits and the terminator. The letter keeps the last element from
  // starting with a digit, which application ids forbid.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".D%016llx",
                static_cast<unsigned long long>(fnv1a(dir.string())));
  return std::string(kBaseId) + suffix;
}

fs::path default_app_data_dir() {
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".local" / "share" / app::kIdentifier;
}

std::vector<std::string> open_arguments(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> paths;
  for (const auto& arg : args) {
    if (arg.empty() || arg.starts_with("-")) continue;
    const fs::path path(arg);
    // With cwd "/home/u", "x/../a.zip" becomes "/home/u/a.zip"; whether it exists is not checked.
    paths.push_back((path.is_absolute() ? path : cwd / path).lexically_normal().string());
  }
  return paths;
}

void wait_for_restarted_instance(std::chrono::milliseconds limit) {
  const char* value = std::getenv(kRestartOfVariable);
  if (!value) return;
  // Copied first, because unsetenv may invalidate the pointer getenv returned.
  const std::string pid = value;
  ::unsetenv(kRestartOfVariable);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Gone, or a zombie: either way its bus connection is closed.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return;
    // The process name stands in parentheses and may itself contain ")", so the search runs from
    // the end: in "42 (a) b) Z 1" the state is two characters after the last one.
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void hand_over_paths(const std::vector<fs::path>& paths) {
  if (paths.empty()) return;
  {
    const std::lock_guard lock(queue_mutex);
    for (const auto& path : paths) {
      commands::path_grants().grant_read(path);
      // With an error code, a path that cannot be examined is queued as a non-folder instead of
      // throwing.
      std::error_code ec;
      queued_paths.push_back({{"path", path.string()}, {"isFolder", fs::is_directory(path, ec)}});
    }
  }
  // Emitted once the lock is released and the paths are granted and queued, so a page that reacts
  // at once finds them.
  emit_event("open-paths", nullptr);
}

void register_launch_service(channel::CommandTable& table) {
  using namespace services;
  table.add_service("launch", "take_open_paths", RunOn::MainThread, Grant::MainWindow,
                    answer_at_once([](const IpcRequest&) {
                      const std::lock_guard lock(queue_mutex);
                      nlohmann::json paths = nlohmann::json::array();
                      paths.swap(queued_paths);
                      return IpcResponse::json(paths);
                    }));
}

}  // namespace stowmark::shell
