// Access to the main window (label "main") for services that act on it. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace stowmark::shell {

// The main window, or nullptr when it does not exist (before creation, after close, or in
// command-line use).
GtkWindow* main_window();
void set_main_window(GtkWindow* window);

}  // namespace stowmark::shell
