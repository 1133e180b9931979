/*
 * Joins the shell's window and web view to the services. It gives the page its start values,
 * routes script dialogs and the asset scheme to their handlers, passes window events on, and puts
 * the address check in front of the system opener.
 */
#include "shell/shell_integration.h"

#include "base/config.h"
#include "shell/services/register.h"

namespace stowmark::shell {

// A folder that can't be resolved is sent as an empty string, so these keys always hold strings.
nlohmann::json page_config() {
  const auto& urls = endpoints();
  const auto data_dir = resolve_app_data_dir();
  const auto download_dir = resolve_download_dir();
  return {
      {"appName", app::kProductName},
      {"version", app::kVersion},
      {"identifier", app::kIdentifier},
      {"platform", "linux"},
      {"appDataDir", data_dir ? data_dir->string() : ""},
      {"downloadDir", download_dir ? download_dir->string() : ""},
      {"apiUrl", urls.api_url},
      {"uuidUrl", urls.uuid_url},
      {"updateUrl", urls.update_url},
      {"helpUrl", urls.help_url},
      {"chatUrl", urls.chat_url},
      {"sourceUrl", urls.source_url},
      {"automation", false},
  };
}

bool opener_allows(const std::string& uri) { return services::shell_open_allowed(uri); }

void open_with_system_handler(const std::string& uri) {
  // The check is repeated here, so a caller that hasn't asked opener_allows can't start a handler
  // for a refused address. Refusals and start errors are dropped silently.
  if (opener_allows(uri)) services::open_with_default_handler(uri);
}

void connect_view_services(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitScriptDialog* dialog, gpointer) -> gboolean {
                     // TRUE tells WebKit the dialog is taken care of; FALSE lets it show its own.
                     return services::handle_script_dialog(v, dialog) ? TRUE : FALSE;
                   }),
                   nullptr);
}

void install_window_services(GtkWindow* window) { services::install_window_events(window); }

void register_extra_schemes(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(
      context, "asset",
      [](WebKitURISchemeRequest* request, gpointer) { services::handle_asset_request(request); },
      nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure so that a page from a secure origin can load assets without their being treated
  // as mixed content, and CORS-enabled so that it can request them from another origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, "asset");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "asset");
}

}  // namespace stowmark::shell
