// Our web-view application shell: the GTK application, the single main window with its
// web view, the embedded pages, the invoke channel and host-to-page events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/ipc.h"

namespace stowmark::shell {

struct ShellOptions {
  // Lets WebKitWebDriver drive the app (the automated view is created on request).
  bool automation = false;
  // Runs once the main window exists and before the page loads; false stops start-up.
  std::function<bool(std::string* error)> startup_hook;
};

// Installs services, builds the window and runs the main loop; returns the exit status.
int run_shell(const ServiceRegistry& services, const ShellOptions& options, int argc, char** argv);

// Ends the main loop with `status` (process service, close request).
void quit_shell(int status);

}  // namespace stowmark::shell
