// Application assembly: the shell services installed in order, and the start-up hook.
#pragma once

#include <string>

#include "shell/ipc.h"

namespace stowmark {

// Installs every service operation the page may call, in the shell's fixed order.
void get_app_builder(shell::ServiceRegistry& services);

// Runs once after the main window exists and before the page loads: stores the data folder
// in HANDLE (creating it), and spawns the session task. False (with `error`) stops start-up.
bool run_startup_hook(std::string* error);

}  // namespace stowmark
