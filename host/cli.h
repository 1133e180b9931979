// Command-line use of the executable for scripts and tests: `stowmark invoke <command>
// [<json arguments>]` and the archive subcommands. No window is opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stowmark {

// The exit status when `args` named a subcommand, nullopt when the app should start.
std::optional<int> run_cli(const std::vector<std::string>& args);

}  // namespace stowmark
