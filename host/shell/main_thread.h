// Hops work onto the GTK main loop, from any thread, and tells whether we are on it.
#pragma once

#include <functional>

namespace stowmark::shell {

// Queues `task` to run on the main loop (the default GLib main context).
void run_on_main(std::function<void()> task);

// Marks the calling thread as the main thread (called once by the process entry).
void mark_main_thread();
bool on_main_thread();

}  // namespace stowmark::shell
