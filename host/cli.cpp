/*
 * Handles the subcommands that run without a window and tells the caller whether there was one.
 * `invoke` parses its JSON, builds a request and prints the answer of the command table, with exit
 * status 0 for an answer, 1 for a rejection and 2 for wrong usage. The archive subcommands replace
 * the process instead, so control comes back from them only on failure.
 */
#include "cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/config.h"
#include "base/data_folder.h"
#include "commands/command_table.h"
#include "io/paths.h"
#include "runtime/worker_pool.h"
#include "session/session.h"

namespace stowmark {
namespace {

// The program that runs the archive subcommands without the GUI libraries (host/cli_main.cpp).
constexpr const char* kArchiveCli = "stowmark-cli";

int run_invoke(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::cerr << "usage: stowmark invoke <command> [<json arguments>]" << std::endl;
    return 2;
  }
  const std::string& name = args[1];
  nlohmann::json arguments = nlohmann::json::object();
  if (args.size() == 3) {
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // catches.
    arguments = nlohmann::json::parse(args[2], nullptr, false);
    if (arguments.is_discarded() || !arguments.is_object()) {
      std::cerr << "the arguments must be one JSON object" << std::endl;
      return 2;
    }
  }
  channel::IpcRequest request{name, std::move(arguments)};
  channel::CommandContext& context = request.context;
  context.trusted = true;
  if (const auto dir = resolve_app_data_dir()) context.app_data_dir = *dir;

  // A session exists only while a process runs its session task, as the app does at start.
  std::unique_ptr<runtime::WorkerPool> session_runtime;
  // The pool is owned outside this block, so it lives until the answer has been printed. It is
  // registered and the data folder set before the session task is spawned.
  if (name == "get_session_uuid" && !context.app_data_dir.empty()) {
    session_runtime = std::make_unique<runtime::WorkerPool>(1);
    runtime::set_main_runtime(session_runtime.get());
    set_data_folder(context.app_data_dir);
    spawn_session_task();
  }
  const auto reply = channel::call_and_wait(commands::command_table(), std::move(request));
  switch (reply.kind) {
    case channel::IpcResponse::Kind::Error:
      std::cerr << reply.error << std::endl;
      return 1;
    // Bytes go out unchanged with no newline added, so the output can be redirected to a file.
    case channel::IpcResponse::Kind::Bytes:
      std::cout.write(reinterpret_cast<const char*>(reply.bytes.data()),
                      static_cast<std::streamsize>(reply.bytes.size()));
      return 0;
    case channel::IpcResponse::Kind::Json:
      std::cout << reply.value.dump() << std::endl;
      return 0;
  }
  return 0;
}

// Replaces this process with stowmark-cli, beside this program, running `args`. Returns only
// when that program cannot be started.
int hand_over_to_archive_cli(const std::vector<std::string>& args) {
  const std::filesystem::path program = io::running_executable().parent_path() / kArchiveCli;
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argv_text, which must not change from here on. For `pack a b` the
  // new program sees its own path, then pack, a and b.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  // execv() finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  std::cerr << "stowmark: cannot start " << program.string() << ": " << std::strerror(errno)
            << std::endl;
  return 1;
}

}  // namespace

std::optional<int> run_cli(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "invoke") return run_invoke(args);
  if (args[0] == "pack" || args[0] == "extract" || args[0] == "copy") {
    return hand_over_to_archive_cli(args);
  }
  return std::nullopt;
}

}  // namespace stowmark
