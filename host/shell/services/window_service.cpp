/*
 * Lets the page control the main window and tells it when the window's size changes. Requests go
 * through add, which finds the window, runs the action on the main thread and replies with its
 * result. In the other direction, install_window_events hooks the window's configure signal and
 * emits an event to the page.
 */
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "shell/app_shell.h"
#include "shell/events.h"
#include "shell/services/gtk_services.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace {

bool has_state(GtkWindow* window, GdkWindowState state) {
  // There is no GdkWindow until the widget is realized; every state then reads as false.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

// Moves the window with the pointer, as a press on the UI's own title bar would.
void begin_drag(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // Without a display, seat or pointer device there is nothing to drag with, and the request still
  // succeeds.
  if (!pointer) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The position is in root window coordinates, which is what the move needs. The drag is begun as
  // if the primary button were held.
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

using WindowAction = std::function<nlohmann::json(GtkWindow*)>;

// The window is looked up at each request and not captured, so the table can be filled before the
// window exists, and a request without one gets an error. `op` is copied into the handler for that
// message.
void add(channel::CommandTable& table, const std::string& op, WindowAction action) {
  table.add_service("window", op, RunOn::MainThread, Grant::MainWindow,
                    [op, action = std::move(action)](const IpcRequest&, IpcReply reply) {
                      GtkWindow* window = main_window();
                      if (!window)
                        return reply(IpcResponse::fail("window." + op + ": no main window"));
                      reply(IpcResponse::json(action(window)));
                    });
}

// No real size is -1, so the first configure event is reported.
struct LastSize {
  int width = -1;
  int height = -1;
};

// GTK also sends this signal when the window only moves; comparing with the last size keeps those
// from reaching the page as resizes.
gboolean on_configure(GtkWindow* window, GdkEvent*, gpointer data) {
  auto* seen = static_cast<LastSize*>(data);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  if (width != seen->width || height != seen->height) {
    // Stored before the event goes out, so a repeat of the same size is silent.
    seen->width = width;
    seen->height = height;
    emit_event("window://resized", {{"width", width}, {"height", height}});
  }
  return FALSE;  // GTK handles the configure as usual
}

}  // namespace

void register_window_service(channel::CommandTable& table) {
  // The comma runs the GTK call, which returns nothing, and yields nullptr, which the page
  // receives as JSON null.
  add(table, "minimize", [](GtkWindow* w) { return gtk_window_iconify(w), nullptr; });
  add(table, "unminimize", [](GtkWindow* w) { return gtk_window_deiconify(w), nullptr; });
  add(table, "maximize", [](GtkWindow* w) { return gtk_window_maximize(w), nullptr; });
  add(table, "unmaximize", [](GtkWindow* w) { return gtk_window_unmaximize(w), nullptr; });
  add(table, "toggle_maximize", [](GtkWindow* w) {
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    return nullptr;
  });
  // gboolean is an int; without the conversion the page would get 1 or 0 instead of true or false.
  add(table, "is_maximized", [](GtkWindow* w) { return bool(gtk_window_is_maximized(w)); });
  add(table, "is_fullscreen",
      [](GtkWindow* w) { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); });
  add(table, "is_focused", [](GtkWindow* w) { return bool(gtk_window_is_active(w)); });
  // gtk_window_close asks first ("delete-event"), like the window manager's close button.
  add(table, "close", [](GtkWindow* w) { return gtk_window_close(w), nullptr; });
  add(table, "show", [](GtkWindow* w) {
    gtk_widget_show(GTK_WIDGET(w));
    // Showing alone may leave the window behind others or minimized; presenting also asks for it
    // to be raised and focused.
    gtk_window_present(w);
    return nullptr;
  });
  add(table, "hide", [](GtkWindow* w) { return gtk_widget_hide(GTK_WIDGET(w)), nullptr; });
  add(table, "set_focus", [](GtkWindow* w) { return gtk_window_present(w), nullptr; });
  add(table, "start_dragging", [](GtkWindow* w) { return begin_drag(w), nullptr; });
}

// Call once per window: each call adds its own connection with its own last size, so a second one
// would send every resize twice.
void install_window_events(GtkWindow* window) {
  // Lives as long as the signal connection; the destroy notify frees it.
  auto* last = std::make_unique<LastSize>().release();
  g_signal_connect_data(
      window, "configure-event", G_CALLBACK(on_configure), last,
      [](gpointer data, GClosure*) { std::unique_ptr<LastSize>(static_cast<LastSize*>(data)); },
      static_cast<GConnectFlags>(0));
}

}  // namespace stowmark::shell::services
