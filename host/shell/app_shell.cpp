#include "shell/app_shell.h"

#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "config.h"
#include "handle.h"
#include "shell/events.h"
#include "shell/ipc_router.h"
#include "shell/main_thread.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "shell/page_resources.h"
#include "shell/shell_integration.h"

namespace stowmark::shell {
namespace {

constexpr const char* kPageScheme = "app";
constexpr const char* kIpcPrefix = "/__ipc/";

struct ShellState {
  const ServiceRegistry* services = nullptr;
  ShellOptions options;
  std::unique_ptr<IpcRouter> router;
  GtkApplication* app = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitWebView* view = nullptr;
  std::string token;
  int exit_status = 0;
  bool hook_ran = false;
  bool hook_failed = false;
};

ShellState* g_state = nullptr;

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool is_page_uri(const std::string& uri) {
  const std::string origin = app::kPageOrigin;
  return uri == origin || uri.rfind(origin + "/", 0) == 0;
}

// ---- invoke channel -------------------------------------------------------------------

SoupMessageHeaders* response_headers() {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", app::kPageOrigin);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  return headers;
}

void finish_request(WebKitURISchemeRequest* request, int status, const char* reason,
                    const std::string& content_type, GBytes* bytes, SoupMessageHeaders* headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  // The header set replaces every field, the content type included: put it in the set.
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_ipc(WebKitURISchemeRequest* request, const IpcResponse& reply) {
  GBytes* bytes = nullptr;
  std::string type;
  int status = 200;
  switch (reply.kind) {
    case IpcResponse::Kind::Json: {
      std::string text = reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      bytes = g_bytes_new(text.data(), text.size());
      type = "application/json";
      break;
    }
    case IpcResponse::Kind::Bytes:
      bytes = g_bytes_new(reply.bytes.data(), reply.bytes.size());
      type = "application/octet-stream";
      break;
    case IpcResponse::Kind::Error:
      bytes = g_bytes_new(reply.error.data(), reply.error.size());
      type = "text/plain; charset=utf-8";
      status = 400;
      break;
  }
  finish_request(request, status, status == 200 ? "OK" : "Rejected", type, bytes,
                 response_headers());
  g_bytes_unref(bytes);
}

void refuse_ipc(WebKitURISchemeRequest* request, int status, const std::string& message) {
  GBytes* bytes = g_bytes_new(message.data(), message.size());
  finish_request(request, status, "Forbidden", "text/plain; charset=utf-8", bytes,
                 response_headers());
  g_bytes_unref(bytes);
}

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

// One invoke call while its body is being read.
struct PendingIpc {
  WebKitURISchemeRequest* request = nullptr;  // referenced until the call is answered
  GInputStream* body_stream = nullptr;        // referenced while reading; null: no body
  std::string name;
  bool binary = false;
  std::string args_text;
  std::vector<uint8_t> body;

  ~PendingIpc() {
    if (body_stream) g_object_unref(body_stream);
  }
};

void answer_and_release(WebKitURISchemeRequest* request, const IpcResponse& reply) {
  finish_ipc(request, reply);
  g_object_unref(request);
}

// Parses the arguments and hands the call to the router; the answer comes back on the main
// thread.
void dispatch_ipc(std::unique_ptr<PendingIpc> pending) {
  WebKitURISchemeRequest* request = pending->request;
  IpcRequest ipc;
  ipc.name = std::move(pending->name);
  const std::string json_text = pending->binary
                                    ? pending->args_text
                                    : std::string(pending->body.begin(), pending->body.end());
  ipc.args = nlohmann::json::parse(json_text.empty() ? "{}" : json_text, nullptr, false);
  if (ipc.args.is_discarded() || !ipc.args.is_object()) {
    answer_and_release(request,
                       IpcResponse::fail("invalid invoke payload: expected a JSON object"));
    return;
  }
  if (pending->binary) {
    ipc.body = std::move(pending->body);
    ipc.has_body = true;
  }
  g_state->router->dispatch(std::move(ipc), [request](IpcResponse reply) {
    run_on_main([request, reply = std::move(reply)] { answer_and_release(request, reply); });
  });
}

constexpr gsize kBodyChunk = 1 << 20;

// Reads the body chunk by chunk without blocking the main loop, then dispatches. A body that
// cannot be read in full fails the call: a truncated write must never look like success.
void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingIpc> pending(static_cast<PendingIpc*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!chunk) {
    const std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    answer_and_release(pending->request,
                       IpcResponse::fail("could not read the invoke body: " + why));
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(chunk, &size));
  pending->body.insert(pending->body.end(), bytes, bytes + size);
  g_bytes_unref(chunk);
  if (size == 0) {
    dispatch_ipc(std::move(pending));
    return;
  }
  GInputStream* stream = pending->body_stream;
  g_input_stream_read_bytes_async(stream, kBodyChunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                                  pending.release());
}

// Checks the caller, then reads the body asynchronously on the main loop and hands the call
// to the router: big payloads never stall the window, and no thread is started per call.
void handle_ipc(WebKitURISchemeRequest* request, const std::string& path) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only our own page may call: the origin header and the per-run token (injected into the
  // top frame of our origin only) must both match.
  // WebKit leaves the Origin header out of same-origin requests to our scheme; any other
  // origin ("null" from blank or data pages) is refused.
  const std::string origin = header(headers, "Origin");
  if (!method || std::string(method) != "POST" || (!origin.empty() && origin != app::kPageOrigin) ||
      header(headers, "X-Stowmark-Token") != g_state->token) {
    if (std::getenv("STOWMARK_DEBUG_SHELL")) {
      std::cerr << "refused invoke: method=" << (method ? method : "") << " origin='"
                << header(headers, "Origin")
                << "' token-ok=" << (header(headers, "X-Stowmark-Token") == g_state->token)
                << std::endl;
    }
    refuse_ipc(request, 403, "invoke refused: not from the app's page");
    return;
  }
  auto pending = std::make_unique<PendingIpc>();
  char* name_raw =
      g_uri_unescape_string(path.substr(std::string(kIpcPrefix).size()).c_str(), nullptr);
  pending->name = name_raw ? name_raw : "";
  g_free(name_raw);
  pending->binary = header(headers, "Content-Type").rfind("application/octet-stream", 0) == 0;
  if (pending->binary) {
    char* raw = g_uri_unescape_string(header(headers, "X-Stowmark-Args").c_str(), nullptr);
    pending->args_text = raw ? raw : "";
    g_free(raw);
  }
  pending->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  pending->body_stream = webkit_uri_scheme_request_get_http_body(request);  // transfer full
  if (!pending->body_stream) {
    dispatch_ipc(std::move(pending));
    return;
  }
  GInputStream* stream = pending->body_stream;
  g_input_stream_read_bytes_async(stream, kBodyChunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                                  pending.release());
}

void on_page_scheme(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind(kIpcPrefix, 0) == 0) {
    handle_ipc(request, path);
    return;
  }
  PageAsset asset = load_page_asset(path);
  SoupMessageHeaders* headers = response_headers();
  if (asset.mime_type.rfind("text/html", 0) == 0) {
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy());
  }
  finish_request(request, asset.status, asset.status == 200 ? "OK" : "Not Found", asset.mime_type,
                 asset.bytes, headers);
  g_bytes_unref(asset.bytes);
}

// ---- page bridge ---------------------------------------------------------------------

std::string bridge_script() {
  nlohmann::json config = page_config();
  config["automation"] = g_state->options.automation;
  return "(() => {\n"
         "  if (window.top !== window || window.__STOWMARK__) return;\n"
         "  const listeners = new Map();\n"
         "  const bridge = Object.freeze({\n"
         "    token: " +
         nlohmann::json(g_state->token).dump() +
         ",\n"
         "    config: Object.freeze(" +
         config.dump() +
         "),\n"
         "    listeners,\n"
         "    dispatch(event, payload) {\n"
         "      const set = listeners.get(event);\n"
         "      if (!set) return;\n"
         "      for (const handler of [...set]) {\n"
         "        try { handler({ event, payload }); } catch (err) { console.error(err); }\n"
         "      }\n"
         "    },\n"
         "  });\n"
         "  Object.defineProperty(window, '__STOWMARK__', { value: bridge });\n"
         "})();\n";
}

void deliver_event(const std::string& event, const nlohmann::json& payload) {
  if (!g_state || !g_state->view) return;
  const std::string script =
      "window.__STOWMARK__ && window.__STOWMARK__.dispatch(" + nlohmann::json(event).dump() + ", " +
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(g_state->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// ---- navigation policy ----------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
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
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action) && opener_allows(uri)) {
    open_with_system_handler(uri);
  }
  return TRUE;
}

// ---- window ---------------------------------------------------------------------------

void on_window_destroy(GtkWidget* widget, gpointer) {
  if (GTK_WINDOW(widget) == main_window()) {
    set_main_window(nullptr);
    set_event_sink(nullptr);
    if (g_state) g_state->view = nullptr;
  }
}

bool run_startup_hook_once() {
  if (g_state->hook_ran) return !g_state->hook_failed;
  g_state->hook_ran = true;
  std::string error;
  if (g_state->options.startup_hook && !g_state->options.startup_hook(&error)) {
    std::cerr << "start-up failed: " << error << std::endl;
    g_state->hook_failed = true;
    g_state->exit_status = 1;
    g_application_quit(G_APPLICATION(g_state->app));
    return false;
  }
  return true;
}

WebKitWebView* create_main_window(bool automated) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string origin_pattern = std::string(app::kPageOrigin) + "/*";
  const char* allow_list[] = {origin_pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings,
                                              std::getenv("STOWMARK_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings, std::getenv("STOWMARK_CONSOLE") != nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", g_state->context, "user-content-manager", content,
      "settings", settings, "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  GtkWidget* window = gtk_application_window_new(g_state->app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  gtk_window_set_title(GTK_WINDOW(window), app::kMainWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), app::kWindowWidth, app::kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = app::kWindowWidth;
  hints.min_height = app::kWindowHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  // The page draws its own 40 px window bar on Linux.
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  // window.open and target=_blank never create a second view.
  g_signal_connect(
      view, "create",
      G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer) -> GtkWidget* {
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && opener_allows(uri)) open_with_system_handler(uri);
        return nullptr;
      }),
      nullptr);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                   }),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), nullptr);
  connect_view_services(view);

  g_state->view = view;
  set_main_window(GTK_WINDOW(window));
  set_event_sink(deliver_event);
  install_window_services(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return view;
}

void on_menu_item(const std::string& id) {
  GtkWindow* window = main_window();
  if (!window) return;
  switch (menu_outcome(id)) {
    case MenuOutcome::Minimise:
      gtk_window_iconify(window);
      break;
    case MenuOutcome::Show:
      gtk_window_deiconify(window);
      gtk_window_present(window);
      break;
    case MenuOutcome::ForwardToPage:
      emit_event("menu-action", id);
      break;
    case MenuOutcome::Ignore:
      break;
  }
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer) {
  if (g_state->view) return g_state->view;
  WebKitWebView* view = create_main_window(true);
  // The window now keeps the application alive.
  if (!g_state->hook_ran) g_application_release(G_APPLICATION(g_state->app));
  run_startup_hook_once();
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "stowmark");
  webkit_application_info_set_version(info, 1, 0, 8);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), nullptr);
}

void setup_context() {
  const auto data_dir = resolve_app_data_dir();
  const std::string base = data_dir ? (*data_dir / "WebViewData").string() : "";
  WebKitWebsiteDataManager* manager =
      base.empty() ? webkit_website_data_manager_new_ephemeral()
                   : webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                     "base-cache-directory",
                                                     (base + "/cache").c_str(), nullptr);
  g_state->context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
  g_object_unref(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(g_state->context);
  webkit_web_context_register_uri_scheme(g_state->context, kPageScheme, on_page_scheme, nullptr,
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  register_extra_schemes(g_state->context);
  if (g_state->options.automation) {
    webkit_web_context_set_automation_allowed(g_state->context, TRUE);
    g_signal_connect(g_state->context, "automation-started", G_CALLBACK(on_automation_started),
                     nullptr);
  }
}

void on_startup(GApplication* application, gpointer) {
  add_menu_actions(G_ACTION_MAP(application), on_menu_item);
  install_menu(GTK_APPLICATION(application));
}

void on_activate(GApplication*, gpointer) {
  if (g_state->context) return;  // one window per process
  setup_context();
  if (g_state->options.automation) {
    // The driver asks for the view later; keep the application alive until it does.
    g_application_hold(G_APPLICATION(g_state->app));
    return;
  }
  WebKitWebView* view = create_main_window(false);
  if (!run_startup_hook_once()) return;
  webkit_web_view_load_uri(view, (std::string(app::kPageOrigin) + "/").c_str());
}

}  // namespace

int run_shell(const ServiceRegistry& services, const ShellOptions& options, int argc, char** argv) {
  if (sodium_init() < 0) {
    std::cerr << "could not initialise the random source" << std::endl;
    return 1;
  }
  ShellState state;
  state.services = &services;
  state.options = options;
  state.router = std::make_unique<IpcRouter>(services);
  state.token = random_token();
  g_state = &state;
  mark_main_thread();

  // No single-instance guard: every process runs its own window.
  state.app = gtk_application_new("com.larkspan.StowmarkByLarkspan", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(state.app, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(state.app, "activate", G_CALLBACK(on_activate), nullptr);
  // Our own flags are handled by the process entry; GTK sees only the program name.
  (void)argc;
  const int status = g_application_run(G_APPLICATION(state.app), 1, argv);
  g_object_unref(state.app);
  if (state.context) g_object_unref(state.context);
  set_event_sink(nullptr);
  g_state = nullptr;
  return state.exit_status != 0 ? state.exit_status : status;
}

void quit_shell(int status) {
  if (!g_state) return;
  g_state->exit_status = status;
  g_application_quit(G_APPLICATION(g_state->app));
}

}  // namespace stowmark::shell
