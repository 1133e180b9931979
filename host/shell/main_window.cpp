/*
 * Builds the web view first, with its script and settings in place before anything can load, then
 * wraps it in an undecorated GTK window. The navigation policy and the services are connected
 * last, still before the caller gets the pair and can start a load.
 */
#include "shell/main_window.h"

#include <cstdlib>

#include "base/config.h"
#include "shell/navigation.h"
#include "shell/shell_integration.h"

namespace stowmark::shell {
namespace {

WebKitWebView* create_view(WebKitWebContext* context, const std::string& bridge_script,
                           bool automated) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string origin_pattern = std::string(app::kPageOrigin) + "/*";
  // WebKit expects a null-terminated list of match patterns; with this one the bridge script stays
  // out of pages from other origins.
  const char* allow_list[] = {origin_pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The mere presence of the variable counts, so even "0" turns the tools on; the console switch
  // below works the same way.
  webkit_settings_set_enable_developer_extras(settings,
                                              std::getenv("STOWMARK_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings, std::getenv("STOWMARK_CONSOLE") != nullptr);

  // The context, the content manager and the automation flag can be set only at construction,
  // hence g_object_new. The view takes its own references, so the two local ones are dropped
  // afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  return view;
}

}  // namespace

MainWindow create_main_window(GtkApplication* app, WebKitWebContext* context,
                              const std::string& bridge_script, bool automated) {
  WebKitWebView* view = create_view(context, bridge_script, automated);

  GtkWidget* window = gtk_application_window_new(app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  gtk_window_set_title(GTK_WINDOW(window), app::kMainWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), app::kWindowWidth, app::kWindowHeight);
  // The minimum equals the default size: the window can grow but not shrink below its initial
  // size.
  GdkGeometry hints{};
  hints.min_width = app::kWindowWidth;
  hints.min_height = app::kWindowHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  // The page draws its own 40 px window bar on Linux.
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  // The new view has a floating reference, which the container takes over; from here the window
  // keeps it alive.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  install_navigation_policy(view);
  // Destroying the toplevel takes the view down with it, so both pointers in the returned
  // MainWindow are invalid after that.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                   }),
                   nullptr);
  connect_view_services(view);
  install_window_services(GTK_WINDOW(window));
  return {GTK_WINDOW(window), view};
}

}  // namespace stowmark::shell
