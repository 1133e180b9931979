/*
 * Runs a GTK application whose single window shows a WebKit view, and turns the way it ended into
 * an exit status. run creates the application and connects its signals: startup adds the menu, and
 * activate builds the web context and the window, runs the start-up hook and loads the page. With
 * automation on, activate stops after the context, and the window is built when the driver asks
 * for a view. The functions at the end find the live object through the default GApplication, so
 * outside a run they do nothing or return null.
 */
#include "shell/app_shell.h"

#include <sodium.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/config.h"
#include "shell/events.h"
#include "shell/ipc_router.h"
#include "shell/launch.h"
#include "shell/main_thread.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "shell/shell_integration.h"
#include "shell/transport.h"

namespace stowmark::shell {
namespace {

// The key under which the running application carries its shell object: services find the
// shell through the process's one GApplication rather than through a global of our own.
constexpr const char* kShellKey = "stowmark-shell";

// Owns everything the shell holds while it runs: the application, the web context, the
// window and its view, the page transport and the start-up hook's state. GTK callbacks get
// the object as their user data.
class AppShell {
 public:
  // Members are initialised in declaration order: options_ first, then router_, then transport_,
  // which uses both. The automation flag is read from the member because the parameter has been
  // moved from by then.
  AppShell(const channel::CommandTable& calls, ShellOptions options)
      : options_(std::move(options)), router_(calls), transport_(router_, options_.automation) {}
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // Runs the application until the window closes or the page asks to exit.
  int run(int argc, char** argv);
  void quit(int status);
  GtkWindow* window() const { return window_; }

  // The shell of the running application, or nullptr.
  static AppShell* running();

 private:
  void setup_context();
  WebKitWebView* open_window(bool automated);
  bool run_startup_hook_once();
  void on_menu_item(const std::string& id);

  static void on_startup(GApplication* application, gpointer self);
  static void on_activate(GApplication* application, gpointer self);
  static void on_open(GApplication* application, GFile** files, gint count, const gchar* hint,
                      gpointer self);
  static void on_window_destroy(GtkWidget* widget, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session, gpointer self);

  const ShellOptions options_;
  // Must stay declared before transport_, which is constructed with it.
  const IpcRouter router_;
  PageTransport transport_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  // Neither window_ nor view_ holds a reference. on_window_destroy clears both, so a null value
  // means there is no window.
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int exit_status_ = 0;
  // Set before the hook is called, so it runs at most once; hook_failed_ keeps the result for
  // later calls.
  bool hook_ran_ = false;
  bool hook_failed_ = false;
};

AppShell* AppShell::running() {
  GApplication* application = g_application_get_default();
  return application ? static_cast<AppShell*>(g_object_get_data(G_OBJECT(application), kShellKey))
                     : nullptr;
}

int AppShell::run(int argc, char** argv) {
  mark_main_thread();
  wait_for_restarted_instance();
  // One instance per data folder: a second start hands its paths to the running one.
  const auto data_dir = resolve_app_data_dir();
  const std::string id =
      application_id(data_dir.value_or(default_app_data_dir()), default_app_data_dir());
  // With this flag, paths on the command line arrive through "open" instead of "activate". When
  // another process already owns the id, GApplication forwards the request there and the run call
  // below returns.
  app_ = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_application_set_default(G_APPLICATION(app_));
  // Attached before the main loop starts, so callbacks and services can already find the shell
  // through running.
  g_object_set_data(G_OBJECT(app_), kShellKey, this);
  g_signal_connect(app_, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(app_, "open", G_CALLBACK(on_open), this);
  // Our own flags are handled by the process entry; GTK sees the program name and the paths
  // to open, already absolute so none reads as an option.
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  std::vector<std::string> gtk_args{argv[0]};
  for (auto& path : open_arguments({argv + 1, argv + argc}, cwd)) gtk_args.push_back(path);
  // These pointers refer to the strings inside gtk_args, so they are collected only after its last
  // push_back; growing that vector later would leave them dangling.
  std::vector<char*> gtk_argv;
  for (auto& arg : gtk_args) gtk_argv.push_back(arg.data());
  gtk_argv.push_back(nullptr);
  const int status =
      g_application_run(G_APPLICATION(app_), static_cast<int>(gtk_args.size()), gtk_argv.data());
  // Detached before the reference is dropped: the shell lives on run_shell's stack, and the
  // application could outlive it if something else still holds a reference.
  g_object_set_data(G_OBJECT(app_), kShellKey, nullptr);
  g_object_unref(app_);
  // Still null when activation never happened in this process, for example after handing its paths
  // to a running instance.
  if (context_) g_object_unref(context_);
  // The sink captures this object, so it has to go before the object does.
  set_event_sink(nullptr);
  // Our own non-zero status wins. After quit(0) the status returned by GTK is used.
  return exit_status_ != 0 ? exit_status_ : status;
}

void AppShell::quit(int status) {
  exit_status_ = status;
  g_application_quit(G_APPLICATION(app_));
}

void AppShell::setup_context() {
  const auto data_dir = resolve_app_data_dir();
  const std::string base = data_dir ? (*data_dir / "WebViewData").string() : "";
  // Without a data folder the web data stays in memory. With "/d" it goes to "/d/WebViewData" and
  // the cache to "/d/WebViewData/cache".
  WebKitWebsiteDataManager* manager =
      base.empty() ? webkit_website_data_manager_new_ephemeral()
                   : webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                     "base-cache-directory",
                                                     (base + "/cache").c_str(), nullptr);
  // The data manager can be set only while the context is being constructed. The context keeps its
  // own reference, so ours is dropped right after.
  context_ = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
  g_object_unref(manager);
  // Schemes are registered before a view exists, so the first page load can already use them.
  transport_.register_scheme(context_);
  register_extra_schemes(context_);
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

WebKitWebView* AppShell::open_window(bool automated) {
  const MainWindow created =
      create_main_window(app_, context_, transport_.bridge_script(), automated);
  g_signal_connect(created.window, "destroy", G_CALLBACK(on_window_destroy), this);
  window_ = created.window;
  view_ = created.view;
  // Reads view_ at each delivery rather than capturing the view, so an event that comes after the
  // window is gone is dropped instead of reaching a freed widget.
  set_event_sink([this](const std::string& event, const nlohmann::json& payload) {
    if (view_) PageTransport::deliver_event(view_, event, payload);
  });
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return view_;
}

bool AppShell::run_startup_hook_once() {
  // Later calls repeat the first outcome: true after success, false after failure.
  if (hook_ran_) return !hook_failed_;
  hook_ran_ = true;
  std::string error;
  if (options_.startup_hook && !options_.startup_hook(&error)) {
    std::cerr << "start-up failed: " << error << std::endl;
    hook_failed_ = true;
    // Makes run return 1, since a clean quit of the main loop would otherwise report success.
    exit_status_ = 1;
    g_application_quit(G_APPLICATION(app_));
    return false;
  }
  return true;
}

void AppShell::on_menu_item(const std::string& id) {
  // Menu actions belong to the application and can fire when the window is already closed or not
  // yet made.
  if (!window_) return;
  switch (menu_outcome(id)) {
    case MenuOutcome::Minimise:
      gtk_window_iconify(window_);
      break;
    case MenuOutcome::Show:
      gtk_window_deiconify(window_);
      gtk_window_present(window_);
      break;
    case MenuOutcome::ForwardToPage:
      emit_event("menu-action", id);
      break;
    case MenuOutcome::Ignore:
      break;
  }
}

// GApplication emits this once, in the process that owns the id and before any "activate" or
// "open", so the actions exist before the window does.
void AppShell::on_startup(GApplication* application, gpointer self) {
  add_menu_actions(
      G_ACTION_MAP(application),
      [shell = static_cast<AppShell*>(self)](const std::string& id) { shell->on_menu_item(id); });
  install_menu(GTK_APPLICATION(application));
}

void AppShell::on_activate(GApplication*, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  // A set context_ marks activation as done. Under automation it is set before any window exists,
  // hence the separate check of window_.
  if (shell->context_) {  // one window per process: a later start raises it
    if (shell->window_) gtk_window_present(shell->window_);
    return;
  }
  shell->setup_context();
  // With no window and no hold, GApplication would end the main loop at once.
  // on_automation_create_view releases this hold.
  if (shell->options_.automation) {
    // The driver asks for the view later; keep the application alive until it does.
    g_application_hold(G_APPLICATION(shell->app_));
    return;
  }
  WebKitWebView* view = shell->open_window(false);
  if (!shell->run_startup_hook_once()) return;
  webkit_web_view_load_uri(view, (std::string(app::kPageOrigin) + "/").c_str());
}

void AppShell::on_open(GApplication* application, GFile** files, gint count, const gchar*,
                       gpointer self) {
  // GApplication emits "open" in place of "activate", so the window has to be created here. In an
  // instance that is already running this only raises it, and the paths are then handed over as
  // usual.
  on_activate(application, self);
  std::vector<std::filesystem::path> paths;
  for (gint i = 0; i < count; ++i) {
    // Null for a file with no local path, such as a remote URI; those are skipped. The returned
    // string is ours to free.
    if (char* path = g_file_get_path(files[i])) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  hand_over_paths(paths);
}

void AppShell::on_window_destroy(GtkWidget* widget, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  // Only the current window may clear the pointers and the sink.
  if (GTK_WINDOW(widget) != shell->window_) return;
  shell->window_ = nullptr;
  shell->view_ = nullptr;
  set_event_sink(nullptr);
}

void AppShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "stowmark");
  webkit_application_info_set_version(info, 1, 0, 8);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* AppShell::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  // A repeated request gets the existing view, which keeps the process at one window.
  if (shell->view_) return shell->view_;
  WebKitWebView* view = shell->open_window(true);
  // The window now keeps the application alive.
  if (!shell->hook_ran_) g_application_release(G_APPLICATION(shell->app_));
  shell->run_startup_hook_once();
  return view;
}

}  // namespace

int run_shell(const channel::CommandTable& calls, const ShellOptions& options, int argc,
              char** argv) {
  // sodium_init returns 0 on success and 1 when it was already initialised; only a negative result
  // is a failure.
  if (sodium_init() < 0) {
    std::cerr << "could not initialise the random source" << std::endl;
    return 1;
  }
  AppShell shell(calls, options);
  return shell.run(argc, argv);
}

void quit_shell(int status) {
  if (AppShell* shell = AppShell::running()) shell->quit(status);
}

GtkWindow* main_window() {
  const AppShell* shell = AppShell::running();
  return shell ? shell->window() : nullptr;
}

}  // namespace stowmark::shell
