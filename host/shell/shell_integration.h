// The seams between the shell core (window, channel) and the services plugged into it:
// the page's configuration, the opener, per-view and per-window service hooks and the
// extra URI schemes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

namespace stowmark::shell {

// Values handed to the page at load (window.__STOWMARK__.config). Never a secret.
nlohmann::json page_config();

// True for addresses the system opener may receive (http(s), mailto, tel).
bool opener_allows(const std::string& uri);
// Opens an allowed address with the desktop's handler, without a shell.
void open_with_system_handler(const std::string& uri);

void connect_view_services(WebKitWebView* view);
void install_window_services(GtkWindow* window);
void register_extra_schemes(WebKitWebContext* context);

}  // namespace stowmark::shell
