// Services that act on GTK objects (window, dialogs, clipboard, process). Their operations
// are registered to run on the main thread.
#pragma once

#include <gtk/gtk.h>

#include "channel/command_table.h"

namespace stowmark::shell::services {

void register_window_service(channel::CommandTable& table);
void register_dialog_service(channel::CommandTable& table);
void register_clipboard_service(channel::CommandTable& table);
void register_process_service(channel::CommandTable& table);

// Sends "window://resized" {width, height} to the page whenever the window's size changes.
void install_window_events(GtkWindow* window);

}  // namespace stowmark::shell::services
