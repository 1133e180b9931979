/*
 * Builds a modal GTK dialog from a MessageBox and shows it without waiting. The answer travels
 * later through the dialog's "response" signal into a heap copy of the callback, and closing the
 * dialog any other way still reaches that callback once, with false.
 */
#include "shell/services/message_box.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "base/config.h"
#include "shell/app_shell.h"

namespace stowmark::shell::services {

namespace {

// Any kind other than "warning" or "error" is shown as an info box, so an unknown kind is never
// refused.
GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

using Answer = std::function<void(bool)>;

}  // namespace

void show_message_box(const MessageBox& box, std::function<void(bool confirmed)> on_answer) {
  GtkWindow* parent = main_window();
  // The message goes in as the argument of "%s", so a percent sign in it is shown as text and not
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(box.kind), GTK_BUTTONS_NONE, "%s", box.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog),
                       box.title.empty() ? app::kProductName : box.title.c_str());
  // An empty list still gets one "Ok" button, otherwise the box would have none.
  const size_t count = box.buttons.empty() ? 1 : box.buttons.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string label = box.buttons.empty() ? "Ok" : box.buttons[i];
    // With {"Cancel", "Ok"} the count is 2: index 0 gives the cancel response and index 1 the
    // confirming one. A single button therefore confirms.
    const bool confirming = i + 1 == count;
    gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(),
                          confirming ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The closure owns the callback: freed when the dialog is destroyed, answered once.
  auto* answer = std::make_unique<Answer>(std::move(on_answer)).release();
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        auto* pending = static_cast<Answer*>(data);
        if (*pending) {
          // The stored callback is emptied before the call, so the destroy notify below finds
          // nothing left to answer.
          auto call = std::exchange(*pending, nullptr);
          call(response == GTK_RESPONSE_OK);
        }
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      answer,
      [](gpointer data, GClosure*) {
        std::unique_ptr<Answer> pending(static_cast<Answer*>(data));
        if (*pending) (*pending)(false);  // destroyed with its parent before an answer
      },
      static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

}  // namespace stowmark::shell::services
