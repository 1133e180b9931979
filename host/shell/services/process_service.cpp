#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/app_shell.h"
#include "shell/launch.h"
#include "shell/services/gtk_services.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace {

// After the reply has gone out: closes the window first so the web view shuts its processes
// down cleanly (they write local storage out), then ends the main loop with `code`.
void shut_down(int code) {
  g_idle_add(
      [](gpointer data) -> gboolean {
        if (GtkWindow* window = main_window()) gtk_widget_destroy(GTK_WIDGET(window));
        quit_shell(GPOINTER_TO_INT(data));
        return G_SOURCE_REMOVE;
      },
      GINT_TO_POINTER(code));
}

// The running executable's path; after an in-place update the kernel reports the replaced
// file as "<path> (deleted)", and the new file at <path> is the one to start.
std::string executable_path() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "/proc/self/exe";
  std::string path(buffer.data(), static_cast<size_t>(n));
  static const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.ends_with(deleted)) {
    path.resize(path.size() - deleted.size());
  }
  return path;
}

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < raw.size()) {
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

std::string spawn_again() {
  std::vector<std::string> args = own_arguments();
  if (args.empty()) args.push_back(executable_path());
  std::string program = executable_path();
  std::vector<char*> argv{program.data()};
  for (auto& arg : args) argv.push_back(arg.data());  // argv[0] kept as the process saw it
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  // The new process waits for this one to close before it claims the single instance.
  g_auto(GStrv) env = g_environ_setenv(g_get_environ(), kRestartOfVariable,
                                       std::to_string(::getpid()).c_str(), TRUE);
  if (!g_spawn_async(nullptr, argv.data(), env, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr, nullptr,
                     nullptr, &error)) {
    return std::string("failed to restart: ") + (error ? error->message : "unknown error");
  }
  return {};
}

}  // namespace

void register_process_service(channel::CommandTable& table) {
  table.add_service(
      "process", "exit", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& request, IpcReply reply) {
        int code = 0;
        if (const auto it = request.args.find("code"); it != request.args.end() && !it->is_null()) {
          if (!it->is_number_integer()) {
            return reply(IpcResponse::fail(invalid_args(request, "code", "expected an integer")));
          }
          code = it->get<int>();
        }
        reply(IpcResponse::json(nullptr));
        shut_down(code);
      });
  table.add_service("process", "restart", RunOn::MainThread, Grant::MainWindow,
                    [](const IpcRequest&, IpcReply reply) {
                      const std::string error = spawn_again();
                      if (!error.empty()) return reply(IpcResponse::fail(error));
                      reply(IpcResponse::json(nullptr));
                      shut_down(0);
                    });
}

}  // namespace stowmark::shell::services
