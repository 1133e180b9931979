// The page's alert() and confirm() as native boxes (connect to WebKitWebView "script-dialog").
#pragma once

#include <webkit2/webkit2.h>

namespace stowmark::shell::services {

// alert(): a native message box; the page's call returns at once. confirm(): a native
// confirmation answered asynchronously (the main loop keeps running meanwhile). Other kinds
// (prompt, before-unload) are left to WebKit: returns false for them.
bool handle_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog);

}  // namespace stowmark::shell::services
