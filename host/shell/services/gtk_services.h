// Services that act on GTK objects (window, dialogs, clipboard, process). Their operations
// are registered to run on the main thread.
#pragma once

#include <gtk/gtk.h>

#include "shell/ipc.h"

namespace stowmark::shell::services {

void register_window_service(ServiceRegistry& registry);
void register_dialog_service(ServiceRegistry& registry);
void register_clipboard_service(ServiceRegistry& registry);
void register_process_service(ServiceRegistry& registry);

// Sends "window://resized" {width, height} to the page whenever the window's size changes.
void install_window_events(GtkWindow* window);

}  // namespace stowmark::shell::services
