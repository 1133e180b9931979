// The shell services the page reaches through the invoke channel, and the hooks the window
// and web view assembly connects (script dialogs, asset scheme, window events, link policy).
#pragma once

#include "channel/command_table.h"
#include "shell/services/asset_protocol.h"
#include "shell/services/gtk_services.h"
#include "shell/services/opener.h"
#include "shell/services/script_dialogs.h"

namespace stowmark::shell::services {

// Adds every operation of the os, dialog, shell, fs, resources, clipboard, process, window,
// app, path and http services. File and network work runs on the worker pool, GTK work on
// the main thread.
void register_shell_services(channel::CommandTable& table);

}  // namespace stowmark::shell::services
