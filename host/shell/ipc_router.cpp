#include "shell/ipc_router.h"

#include <memory>

#include "commands/command_table.h"
#include "handle.h"
#include "runtime/worker_pool.h"
#include "shell/capabilities.h"
#include "shell/main_window.h"

namespace stowmark::shell {
namespace {

commands::CommandContext page_context() {
  commands::CommandContext context;
  context.app_data_dir = app_data_handle().value_or(std::filesystem::path());
  context.trusted = false;
  context.bring_to_front = [] {
    if (GtkWindow* window = main_window()) {
      gtk_window_present(window);
      gtk_widget_grab_focus(GTK_WIDGET(window));
    }
  };
  return context;
}

}  // namespace

void IpcRouter::dispatch(IpcRequest request, IpcReply reply) const {
  if (const auto service = split_service_name(request.name)) {
    const auto& [name, operation] = *service;
    if (!operation_allowed(name, operation)) {
      reply(IpcResponse::fail(name + "." + operation + " not allowed on window \"main\""));
      return;
    }
    const ServiceOperation* op = services_.find(request.name);
    if (!op) {
      reply(IpcResponse::fail("service " + name + " has no operation " + operation +
                              " installed"));
      return;
    }
    if (op->run_on == RunOn::MainThread) {
      op->handler(request, std::move(reply));
      return;
    }
    auto handler = op->handler;
    runtime::command_pool().post(
        [handler, request = std::move(request), reply = std::move(reply)]() mutable {
          handler(request, std::move(reply));
        });
    return;
  }

  const commands::CommandSpec* spec = commands::find_command(request.name);
  if (!spec) {
    reply(IpcResponse::fail("command " + request.name + " not found"));
    return;
  }
  auto context = page_context();
  if (spec->thread == commands::CommandThread::MainThread) {
    reply(commands::run_command(request.name, request.args, context));
    return;
  }
  runtime::command_pool().post([name = request.name, args = std::move(request.args),
                                context = std::move(context), reply = std::move(reply)] {
    reply(commands::run_command(name, args, context));
  });
}

}  // namespace stowmark::shell
