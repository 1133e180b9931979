// The named host commands the page (and `stowmark invoke`) can call: the nine of the command
// interface and the import's archive reads (import_commands.h); their names, argument
// decoding, the work behind them and where they run. They go into the one table of host calls
// beside the shell's services; the command line uses a table of these alone.
//
// "Sync" commands (extraction and copy) run one at a time on the worker pool, so the window
// keeps drawing; "async" ones run in parallel there; `bring_to_front` runs on the main thread.
// The page may call every command: their own argument and path checks apply. Extraction, copy
// and pack archives report their progress to the page (progress_events.h).
#pragma once

#include "channel/command_table.h"

namespace stowmark::commands {

// Adds the commands to `table`.
void register_commands(channel::CommandTable& table);

// A table of the commands alone, built once: what `stowmark invoke` calls, without the shell.
const channel::CommandTable& command_table();

}  // namespace stowmark::commands
