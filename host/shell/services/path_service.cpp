/*
 * Turns a folder name sent by the page into an absolute path on this machine. The handler reads
 * the name, resolve_directory looks it up, and the path goes back as a string or the request
 * fails.
 */
#include "shell/services/path_service.h"

#include <cstdlib>

#include "base/config.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace fs = std::filesystem;

std::optional<fs::path> resolve_directory(const std::string& name) {
  if (name == "AppData" || name == "AppLocalData") return resolve_app_data_dir();
  if (name == "AppLog") {
    const auto data = resolve_app_data_dir();
    // The log folder is derived from the data folder, so it can't be resolved when the data folder
    // can't.
    return data ? std::optional(log_dir(*data)) : std::nullopt;
  }
  if (name == "Download") return resolve_download_dir();
  if (name == "Home") {
    const char* home = std::getenv("HOME");
    // HOME counts only when it starts with "/"; unset, empty or relative values give no folder, so
    // the page gets no path that depends on the working directory.
    return home && *home == '/' ? std::optional(fs::path(home)) : std::nullopt;
  }
  return std::nullopt;
}

void register_path_service(channel::CommandTable& table) {
  table.add_service("path", "resolve_directory", RunOn::Worker, Grant::MainWindow,
                    [](const IpcRequest& request, IpcReply reply) {
                      const auto name = string_arg(request, "directory");
                      if (!name) {
                        return reply(IpcResponse::fail(
                            invalid_args(request, "directory", "expected a folder name")));
                      }
                      const auto dir = resolve_directory(*name);
                      // A known folder that can't be resolved fails the same way as an unknown
                      // name.
                      if (!dir) return reply(IpcResponse::fail("unknown path: " + *name));
                      reply(IpcResponse::json(dir->string()));
                    });
}

}  // namespace stowmark::shell::services
