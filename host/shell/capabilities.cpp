#include "shell/capabilities.h"

#include <map>
#include <set>

namespace stowmark::shell {
namespace {

using OperationSet = std::set<std::string>;

// "main-capability". Service names are the shell's own; the operations are those granted to
// the page. A few additions serve our own shell: `read_dir_recursive` (folder imports in one
// call), `resolve_directory` arguments, the host-side `fetch` and the `log` stream.
const std::map<std::string, OperationSet>& main_capability() {
  static const std::map<std::string, OperationSet> table = {
      {"app", {"bundle_type", "identifier", "name", "version", "shell_version"}},
      {"clipboard", {"read_image", "read_text", "write_image", "write_text"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
        "read_dir", "read_dir_recursive", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "remove", "rename", "seek", "size", "stat", "truncate",
        "unwatch", "watch", "write", "write_file", "write_text_file"}},
      {"log", {"log"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"os", {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform",
              "version"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"sentry", {"breadcrumb", "envelope"}},
      {"shell", {"open"}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
        "reset", "save", "set", "values"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
        "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                   "webview_size"}},
      {"window",
       {"available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows",
        "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
        "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
        "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
        "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "set_decorations", "set_focus",
        "set_fullscreen", "set_size", "show", "start_dragging", "theme", "title",
        "toggle_maximize", "unmaximize", "unminimize"}},
      {"http", {"fetch"}},
  };
  return table;
}

}  // namespace

bool operation_allowed(const std::string& service, const std::string& operation) {
  const auto& table = main_capability();
  const auto it = table.find(service);
  return it != table.end() && it->second.count(operation) > 0;
}

}  // namespace stowmark::shell
