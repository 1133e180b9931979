// Our web-view application shell: the GTK application, the single main window with its
// web view, the embedded pages, the invoke channel and host-to-page events. One shell object
// owns all of it for the life of run_shell; services reach it through the functions below.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "channel/command_table.h"

namespace stowmark::shell {

struct ShellOptions {
  // Lets WebKitWebDriver drive the app (the automated view is created on request).
  bool automation = false;
  // Runs once the main window exists and before the page loads; false stops start-up.
  std::function<bool(std::string* error)> startup_hook;
};

// Builds the window and runs the main loop, answering the page's calls from `calls`; returns
// the exit status.
int run_shell(const channel::CommandTable& calls, const ShellOptions& options, int argc,
              char** argv);

// Ends the main loop with `status` (process service, close request).
void quit_shell(int status);

// The main window (label "main"), or nullptr when it does not exist (before creation, after
// close, or in command-line use). Main thread only.
GtkWindow* main_window();

}  // namespace stowmark::shell
