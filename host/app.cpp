#include "app.h"

#include <system_error>

#include "config.h"
#include "crash/reporting.h"
#include "handle.h"
#include "log/host_log.h"
#include "session/session.h"
#include "shell/services/register.h"
#include "update/updater_service.h"

namespace stowmark {
namespace fs = std::filesystem;
using shell::IpcReply;
using shell::IpcRequest;
using shell::IpcResponse;
using shell::RunOn;

namespace {

// Page-side listeners live in the page; the host only acknowledges. Events the page emits
// are delivered to its own listeners by the bridge.
void register_event_service(shell::ServiceRegistry& services) {
  for (const char* op : {"emit", "emit_to", "listen", "unlisten"}) {
    services.add("event", op, RunOn::MainThread,
                 [](const IpcRequest&, IpcReply reply) { reply(IpcResponse::json(nullptr)); });
  }
}

}  // namespace

void get_app_builder(shell::ServiceRegistry& services) {
  // Operating system, dialogs, opener, file system, clipboard, process, window, paths, app
  // information and the host-side fetch.
  shell::services::register_shell_services(services);
  update::register_updater_service(services);
  log::register_log_service(services);
  crash::register_sentry_service(services);
  register_event_service(services);
}

bool run_startup_hook(std::string* error) {
  const auto dir = resolve_app_data_dir();
  if (!dir) {
    *error = "the application data folder cannot be resolved (no HOME or XDG_DATA_HOME)";
    return false;
  }
  if (!set_app_data_handle(*dir)) {
    *error = "the application data folder was already set";
    return false;
  }
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) {
    *error = "cannot create " + dir->string() + ": " + ec.message();
    return false;
  }
  spawn_session_task();
  return true;
}

}  // namespace stowmark
