// What the main web view may load or open. It loads only our embedded origin (and the blank
// page the automation driver starts a session on); every other navigation is cancelled, and
// an http(s), mailto or tel address the user clicked goes to the system opener instead.
// window.open and target=_blank never create a second view.
#pragma once

#include <webkit2/webkit2.h>

namespace stowmark::shell {

// Connects the policy to `view`'s "decide-policy" and "create" signals.
void install_navigation_policy(WebKitWebView* view);

}  // namespace stowmark::shell
