#include "cli.h"

#include <iostream>

#include "commands/archive/archive.h"
#include "commands/command_table.h"
#include "config.h"
#include "handle.h"
#include "runtime/worker_pool.h"
#include "session/session.h"

namespace stowmark {
namespace {

int run_invoke(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::cerr << "usage: stowmark invoke <command> [<json arguments>]" << std::endl;
    return 2;
  }
  const std::string& name = args[1];
  nlohmann::json arguments = nlohmann::json::object();
  if (args.size() == 3) {
    arguments = nlohmann::json::parse(args[2], nullptr, false);
    if (arguments.is_discarded() || !arguments.is_object()) {
      std::cerr << "the arguments must be one JSON object" << std::endl;
      return 2;
    }
  }
  commands::CommandContext context;
  context.trusted = true;
  if (const auto dir = resolve_app_data_dir()) context.app_data_dir = *dir;

  // A session exists only while a process runs its session task, as the app does at start.
  std::unique_ptr<runtime::WorkerPool> session_runtime;
  if (name == "get_session_uuid" && !context.app_data_dir.empty()) {
    session_runtime = std::make_unique<runtime::WorkerPool>(1);
    runtime::set_main_runtime(session_runtime.get());
    set_app_data_handle(context.app_data_dir);
    spawn_session_task();
  }
  const auto reply = commands::run_command(name, arguments, context);
  switch (reply.kind) {
    case shell::IpcResponse::Kind::Error:
      std::cerr << reply.error << std::endl;
      return 1;
    case shell::IpcResponse::Kind::Bytes:
      std::cout.write(reinterpret_cast<const char*>(reply.bytes.data()),
                      static_cast<std::streamsize>(reply.bytes.size()));
      return 0;
    case shell::IpcResponse::Kind::Json:
      std::cout << reply.value.dump() << std::endl;
      return 0;
  }
  return 0;
}

}  // namespace

std::optional<int> run_cli(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "invoke") return run_invoke(args);
  if (args[0] == "pack" || args[0] == "extract" || args[0] == "copy") {
    return commands::run_archive_cli(args);
  }
  return std::nullopt;
}

}  // namespace stowmark
