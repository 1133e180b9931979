/*
 * Looks the request name up in the table, answers refusals itself, and gives an accepted request a
 * fresh page context before running it here or on the worker pool. The reply goes down exactly one
 * of these branches.
 */
#include "shell/ipc_router.h"

#include <gtk/gtk.h>

#include "base/data_folder.h"
#include "runtime/worker_pool.h"
#include "shell/app_shell.h"
#include "shell/events.h"

namespace stowmark::shell {
namespace {

using channel::CommandContext;
using channel::IpcResponse;

CommandContext page_context() {
  CommandContext context;
  // Without a data folder the context carries an empty path, and the call still goes ahead.
  context.app_data_dir = data_folder().value_or(std::filesystem::path());
  context.trusted = false;
  context.bring_to_front = [] {
    if (GtkWindow* window = main_window()) {
      gtk_window_present(window);
      gtk_widget_grab_focus(GTK_WIDGET(window));
    }
  };
  context.emit_event = emit_event;
  return context;
}

}  // namespace

void IpcRouter::dispatch(channel::IpcRequest request, channel::IpcReply reply) const {
  const channel::CommandEntry* entry = table_.find_granted(request.name);
  if (!entry) {
    if (const auto service = channel::split_service_name(request.name)) {
      const auto& [name, operation] = *service;
      reply(IpcResponse::fail(name + "." + operation + " not allowed on window \"main\""));
    } else {
      reply(IpcResponse::fail("command " + request.name + " not found"));
    }
    return;
  }
  request.context = page_context();
  if (entry->run_on == channel::RunOn::MainThread) {
    channel::run_here(*entry, request, std::move(reply));
    return;
  }
  // The task runs after dispatch may have returned, so it owns a copy of the entry and the moved
  // request and reply.
  runtime::command_pool().post(
      [entry = *entry, request = std::move(request), reply = std::move(reply)]() mutable {
        channel::run_here(entry, request, std::move(reply));
      });
}

}  // namespace stowmark::shell
