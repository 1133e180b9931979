// Command-line use of the executable for scripts and tests: `stowmark invoke <command>
// [<json arguments>]` and the archive subcommands. No window is opened. The archive subcommands
// run in stowmark-cli, which this process becomes (execv), so that they do not wait for the GUI
// libraries; `invoke` runs here, through the command table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stowmark {

// The exit status when `args` named a subcommand, nullopt when the app should start.
std::optional<int> run_cli(const std::vector<std::string>& args);

}  // namespace stowmark
