#include "shell/main_window.h"

namespace stowmark::shell {
namespace {
GtkWindow* g_main_window = nullptr;
}

GtkWindow* main_window() { return g_main_window; }
void set_main_window(GtkWindow* window) { g_main_window = window; }

}  // namespace stowmark::shell
