/*
 * Gives the page text access to the desktop clipboard through GTK, on the main thread as GTK
 * needs. Reading answers later from a callback, writing answers at once, and both image commands
 * are registered only to answer with a clear failure.
 */
#include <gtk/gtk.h>

#include <memory>

#include "shell/services/gtk_services.h"
#include "shell/services/service.h"
#include "shell/services/utf8.h"

namespace stowmark::shell::services {

namespace {

GtkClipboard* system_clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void refuse_images(const IpcRequest&, IpcReply reply) {
  reply(IpcResponse::fail("clipboard images are not supported"));
}

}  // namespace

void register_clipboard_service(channel::CommandTable& table) {
  table.add_service(
      "clipboard", "read_text", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest&, IpcReply reply) {
        // Asynchronous: the owner of the selection may be another program that answers later.
        auto pending = std::make_unique<IpcReply>(std::move(reply));
        // GTK carries only a raw pointer, so the reply moves to the heap and release() hands it to
        // the callback.
        gtk_clipboard_request_text(
            system_clipboard(),
            [](GtkClipboard*, const gchar* text, gpointer data) {
              // Takes ownership back, so the reply is freed after answering. Null text, as when
              // the clipboard holds no text, is answered as an empty string rather than an error.
              std::unique_ptr<IpcReply> answer(static_cast<IpcReply*>(data));
              (*answer)(IpcResponse::json(text ? to_valid_utf8(text) : std::string{}));
            },
            pending.release());
      });
  table.add_service(
      "clipboard", "write_text", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& request, IpcReply reply) {
        const auto text = string_arg(request, "text");
        if (!text) {
          return reply(IpcResponse::fail(invalid_args(request, "text", "expected a string")));
        }
        // GTK copies the text, so `text` may go away when this handler returns.
        gtk_clipboard_set_text(system_clipboard(), text->data(), static_cast<gint>(text->size()));
        // Keep the text available after the app exits where a clipboard manager runs.
        gtk_clipboard_set_can_store(system_clipboard(), nullptr, 0);
        reply(IpcResponse::json(nullptr));
      });
  table.add_service("clipboard", "read_image", RunOn::MainThread, Grant::MainWindow, refuse_images);
  table.add_service("clipboard", "write_image", RunOn::MainThread, Grant::MainWindow,
                    refuse_images);
}

}  // namespace stowmark::shell::services
