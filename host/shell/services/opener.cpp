#include "shell/services/opener.h"

#include <glib.h>

#include <array>
#include <string_view>
#include <vector>

#include "io/paths.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace {

// Runs `argv` detached (GLib reaps it); the address stays one argument, never shell text.
bool spawn_detached(std::vector<std::string> argv, std::string& error, bool& not_found) {
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  g_autoptr(GError) gerror = nullptr;
  const gboolean ok =
      g_spawn_async(nullptr, pointers.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                    nullptr, nullptr, nullptr, &gerror);
  if (ok) return true;
  not_found = gerror && g_error_matches(gerror, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT);
  error = gerror ? gerror->message : "unknown error";
  return false;
}

}  // namespace

bool shell_open_allowed(const std::string& address) {
  // The opener's argument ends at a NUL, so the address it got would not be the one judged.
  if (io::holds_nul(address)) return false;
  // A plain prefix check: a backtracking pattern overflowed the stack on long addresses.
  static constexpr std::array<std::string_view, 4> kSchemes = {"https://", "http://",
                                                               "mailto:", "tel:"};
  const auto is_word = [](char c) {  // ASCII only, whatever the locale
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (const std::string_view scheme : kSchemes) {
    if (!address.starts_with(scheme)) continue;
    // A word character, then at least one more character that is not a line break.
    const std::string_view rest = std::string_view(address).substr(scheme.size());
    return rest.size() >= 2 && is_word(rest[0]) && rest[1] != '\n' && rest[1] != '\r';
  }
  return false;
}

std::string open_with_default_handler(const std::string& address) {
  std::string error;
  bool not_found = false;
  if (spawn_detached({"xdg-open", address}, error, not_found)) return {};
  if (!not_found) return "failed to start xdg-open: " + error;
  if (spawn_detached({"gio", "open", address}, error, not_found)) return {};
  return "no system opener available (xdg-open, gio): " + error;
}

void register_shell_opener(channel::CommandTable& table) {
  table.add_service(
      "shell", "open", RunOn::Worker, Grant::MainWindow,
      [](const IpcRequest& request, IpcReply reply) {
        const auto path = string_arg(request, "path");
        if (!path)
          return reply(IpcResponse::fail(invalid_args(request, "path", "expected a string")));
        if (!shell_open_allowed(*path)) {
          return reply(IpcResponse::fail("\"" + *path +
                                         "\" is not an address the opener accepts (http, https, "
                                         "mailto, tel)"));
        }
        const std::string error = open_with_default_handler(*path);
        reply(error.empty() ? IpcResponse::json(nullptr) : IpcResponse::fail(error));
      });
}

}  // namespace stowmark::shell::services
