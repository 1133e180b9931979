#include "shell/capabilities.h"

#include <algorithm>
#include <map>
#include <set>

#include "shell/ipc.h"

namespace stowmark::shell {
namespace {

using OperationSet = std::set<std::string>;

// "main-capability": the operations the page may call, and only ones the shell installs (a
// test holds this table and the installed operations equal), so a grant can never reach an
// operation someone installs later without looking here. Service names are the shell's own.
// Beside the usual operations it grants a few of our own shell's: `read_dir_recursive` (folder
// imports in one call), the host-side `fetch` and the `log` stream.
const std::map<std::string, OperationSet>& main_capability() {
  static const std::map<std::string, OperationSet> table = {
      {"app", {"bundle_type", "identifier", "name", "version", "shell_version"}},
      {"clipboard", {"read_image", "read_text", "write_image", "write_text"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"copy_file", "create", "exists", "lstat", "mkdir", "open", "read_dir", "read_dir_recursive",
        "read_file", "read_text_file", "remove", "rename", "stat", "write", "write_file",
        "write_text_file"}},
      {"http", {"fetch"}},
      {"log", {"log"}},
      {"os",
       {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version"}},
      {"path", {"resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"sentry", {"breadcrumb", "envelope"}},
      {"shell", {"open"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"window",
       {"close", "hide", "is_focused", "is_fullscreen", "is_maximized", "maximize", "minimize",
        "set_focus", "show", "start_dragging", "toggle_maximize", "unmaximize", "unminimize"}},
  };
  return table;
}

}  // namespace

bool operation_allowed(const std::string& service, const std::string& operation) {
  const auto& table = main_capability();
  const auto it = table.find(service);
  return it != table.end() && it->second.count(operation) > 0;
}

std::vector<std::string> granted_operations() {
  std::vector<std::string> names;
  for (const auto& [service, operations] : main_capability()) {
    for (const auto& operation : operations)
      names.push_back(ServiceRegistry::key(service, operation));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace stowmark::shell
