/*
 * Two signal handlers decide where an address goes: on_decide_policy settles loads within the
 * view, and on_create answers requests for a new one. Both pass addresses that opener_allows
 * accepts to the system handler.
 */
#include "shell/navigation.h"

#include <string>

#include "base/config.h"
#include "shell/shell_integration.h"

namespace stowmark::shell {
namespace {

// Our origin itself and any address below it.
bool is_page_uri(const std::string& uri) {
  const std::string origin = app::kPageOrigin;
  // The added slash matters: the bare origin as a prefix would also match a longer host name that
  // starts with it.
  return uri == origin || uri.rfind(origin + "/", 0) == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // The cast relies on the response type having been handled above; the remaining types are
  // navigation decisions.
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(uri_request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_page_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The driver starts every session on an empty page; nothing can be called from it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri == "about:blank") {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // New-window requests end up here even for our own pages. Returning TRUE afterwards tells WebKit
  // the decision is made.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action) && opener_allows(uri)) {
    open_with_system_handler(uri);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && opener_allows(uri)) open_with_system_handler(uri);
  // Null tells WebKit that no view was created.
  return nullptr;
}

}  // namespace

void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace stowmark::shell
