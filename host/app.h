// Application assembly: every call the page can make, installed in the shell's fixed order,
// and the start-up hook.
#pragma once

#include <string>

#include "channel/command_table.h"

namespace stowmark {

// Installs the shell services, the updater, log, crash-report and event services, then the
// host commands: the one table the page's calls go through.
void install_host_calls(channel::CommandTable& table);

// Runs once after the main window exists and before the page loads: stores the data folder
// in its set-once cell (creating the folder), and spawns the session task. False (with
// `error`) stops start-up.
bool run_startup_hook(std::string* error);

}  // namespace stowmark
