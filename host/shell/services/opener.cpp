#include "shell/services/opener.h"

#include <glib.h>

#include <regex>
#include <vector>

#include "shell/services/args.h"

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
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address, pattern);
}

std::string open_with_default_handler(const std::string& address) {
  std::string error;
  bool not_found = false;
  if (spawn_detached({"xdg-open", address}, error, not_found)) return {};
  if (!not_found) return "failed to start xdg-open: " + error;
  if (spawn_detached({"gio", "open", address}, error, not_found)) return {};
  return "no system opener available (xdg-open, gio): " + error;
}

void register_shell_opener(ServiceRegistry& registry) {
  registry.add("shell", "open", RunOn::Worker, [](const IpcRequest& request, IpcReply reply) {
    const auto path = string_arg(request, "path");
    if (!path) return reply(IpcResponse::fail(invalid_args(request, "path", "expected a string")));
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
