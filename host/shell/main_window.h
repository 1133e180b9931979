// The main window (label "main") and its web view, built from the built-in configuration:
// title, 1280 x 800 at least, centred, without decorations (the page draws its own window
// bar on Linux). Services reach the window through main_window() in app_shell.h.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace stowmark::shell {

struct MainWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

// Creates the window of `app` (not yet shown) holding a new view on `context`, with
// `bridge_script` injected at document start into the top frame of our origin, the
// navigation policy, the page's native script dialogs and the window's resize events. A
// page's window.close() destroys the window. `automated` marks the view as driven by
// WebKitWebDriver.
MainWindow create_main_window(GtkApplication* app, WebKitWebContext* context,
                              const std::string& bridge_script, bool automated);

}  // namespace stowmark::shell
