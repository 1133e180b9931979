// The nine named host commands the page (and `stowmark invoke`) can call: names, argument
// decoding, the work behind them and where they run.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/ipc.h"

namespace stowmark::commands {

struct CommandContext {
  std::filesystem::path app_data_dir;  // the data folder (HANDLE); empty when unknown
  // Calls from the command line are the user's own and skip the page's path checks.
  bool trusted = false;
  // Presents and focuses the main window; empty when there is none.
  std::function<void()> bring_to_front;
};

// "Sync" commands run one at a time (on a worker thread, so the window keeps drawing);
// "async" ones run in parallel on the worker pool; MainThread ones touch the window.
enum class CommandThread { Sync, Async, MainThread };

struct CommandSpec {
  std::string name;
  CommandThread thread;
  std::function<shell::IpcResponse(const nlohmann::json& args, const CommandContext&)> run;
};

const std::vector<CommandSpec>& command_table();
const CommandSpec* find_command(const std::string& name);

// Runs one command in the calling thread (command-line use and tests).
shell::IpcResponse run_command(const std::string& name, const nlohmann::json& args,
                               const CommandContext& context);

}  // namespace stowmark::commands
