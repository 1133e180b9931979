/*
 * Boxes a task on the heap so that it can pass through GLib's C callback, and remembers one thread
 * id for on_main_thread to compare with.
 */
#include "shell/main_thread.h"

#include <glib.h>

#include <memory>
#include <thread>

namespace stowmark::shell {
namespace {
std::thread::id g_main_thread_id;
}

void run_on_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));  // owned by the GLib callback below
  // GLib may run the task before this returns if the caller owns the default context.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
        (*fn)();
        return G_SOURCE_REMOVE;
      },
      boxed, nullptr);
}

void mark_main_thread() { g_main_thread_id = std::this_thread::get_id(); }
bool on_main_thread() { return std::this_thread::get_id() == g_main_thread_id; }

}  // namespace stowmark::shell
