// Process entry: command-line subcommands, or the desktop app.
#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app.h"
#include "base/config.h"
#include "cli.h"
#include "commands/content_staging.h"
#include "crash/crash_capture.h"
#include "crash/reporting.h"
#include "io/local_time_zone.h"
#include "log/host_log.h"
#include "runtime/worker_pool.h"
#include "shell/app_shell.h"
#include "shell/renderer.h"

namespace {

[[noreturn]] void panic(const std::string& message) {
  std::cerr << "thread 'main' panicked: " << message << std::endl;
  std::exit(101);
}

bool has_flag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The crash-dump companion is this executable started with its marker.
  if (stowmark::crash::is_crash_companion(argc, argv)) {
    return stowmark::crash::run_crash_companion(argc, argv);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = stowmark::run_cli(args)) return *status;

  // Before any thread starts: the renderer is chosen through the environment, and the local
  // time zone is named so that time conversions stop re-reading it (io/local_time_zone.h).
  stowmark::shell::choose_renderer();
  stowmark::io::name_local_time_zone();

  // 1. The runtime for background host work (the session task).
  stowmark::runtime::WorkerPool runtime(2);
  if (!runtime.started()) panic("Failed building the Runtime");
  stowmark::runtime::set_main_runtime(&runtime);

  // 2. Crash reporting, kept alive until exit; an unusable DSN stops start-up.
  std::string error;
  auto reporting = stowmark::crash::init_crash_reporting(&error);
  if (!reporting) panic(error);

  // 3. Out-of-process crash dumps; running without them is fine.
  stowmark::crash::start_crash_dump_capture("/proc/self/exe");

  // The host log: one file per start in the data folder's "logs". Without the file (a
  // read-only data folder) the log goes to standard output only, which it says itself.
  const auto data_dir = stowmark::resolve_app_data_dir();
  if (!data_dir) panic("the application data folder cannot be resolved");
  stowmark::log::init_host_log(stowmark::log_dir(*data_dir), nullptr);

  // 4. The services, in the shell's order.
  stowmark::channel::CommandTable calls;
  stowmark::install_host_calls(calls);

  // 5. Materialise the embedded context on a big-stack helper thread.
  bool context_ok = false;
  const bool started = stowmark::runtime::run_on_big_stack_thread([&] {
    GBytes* index = g_resources_lookup_data("/ui/index.html", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    context_ok = index != nullptr;
    if (index) g_bytes_unref(index);
  });
  if (!started) panic("unable to create thread with 8MiB stack");
  if (!context_ok) {
    std::cerr << "error while building the application context: the embedded pages are missing"
              << std::endl;
    return 101;
  }

  // 6. Run the shell until the window closes or the page asks to exit.
  stowmark::shell::ShellOptions options;
  options.automation = has_flag(argc, argv, "--automation");
  options.startup_hook = stowmark::run_startup_hook;
  const int status = stowmark::shell::run_shell(calls, options, argc, argv);
  // Content staged for an import that did not come stops and goes, instead of holding up the
  // exit while the command threads finish.
  if (stowmark::commands::ContentStaging* staging = stowmark::commands::content_staging()) {
    staging->discard();
  }
  return status;
}
