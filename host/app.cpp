#include "app.h"

#include <system_error>

#include "base/config.h"
#include "base/data_folder.h"
#include "commands/command_table.h"
#include "commands/content_staging.h"
#include "crash/reporting.h"
#include "log/host_log.h"
#include "runtime/worker_pool.h"
#include "session/session.h"
#include "shell/events.h"
#include "shell/launch.h"
#include "shell/services/register.h"
#include "update/updater_service.h"

namespace stowmark {
namespace fs = std::filesystem;
using channel::Grant;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::RunOn;

namespace {

// Page-side listeners live in the page; the host only acknowledges. Events the page emits
// are delivered to its own listeners by the bridge.
void register_event_service(channel::CommandTable& table) {
  for (const char* op : {"emit", "emit_to", "listen", "unlisten"}) {
    table.add_service(
        "event", op, RunOn::MainThread, Grant::MainWindow,
        channel::answer_at_once([](const IpcRequest&) { return IpcResponse::json(nullptr); }));
  }
}

}  // namespace

void install_host_calls(channel::CommandTable& table) {
  // Operating system, dialogs, opener, file system, clipboard, process, window, paths, app
  // information and the host-side fetch.
  shell::services::register_shell_services(table);
  update::register_updater_service(table, update::configured_updater(), shell::emit_event);
  log::register_log_service(table);
  crash::register_sentry_service(table);
  register_event_service(table);
  shell::register_launch_service(table);
  commands::register_commands(table);
}

bool run_startup_hook(std::string* error) {
  const auto dir = resolve_app_data_dir();
  if (!dir) {
    *error = "the application data folder cannot be resolved (no HOME or XDG_DATA_HOME)";
    return false;
  }
  if (!set_data_folder(*dir)) {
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
  // A staged import content left by an earlier run that ended before its import.
  if (commands::ContentStaging* staging = commands::content_staging()) {
    if (runtime::WorkerPool* pool = runtime::main_runtime()) {
      pool->post([staging] { staging->sweep(); });
    } else {
      staging->sweep();
    }
  }
  return true;
}

}  // namespace stowmark
