/*
 * Shows native file choosers and message boxes for the page and answers once the user has decided.
 * Arguments are checked first, then the reply is parked with the dialog until its response
 * arrives. A chosen path is also recorded in the path grants, which is what lets later file calls
 * reach it outside the usual folders. Everything here runs on the main thread, and a cancelled
 * chooser is answered with null, not with a failure.
 */
#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <utility>

#include "commands/path_grants.h"
#include "io/paths.h"
#include "shell/app_shell.h"
#include "shell/services/gtk_services.h"
#include "shell/services/message_box.h"
#include "shell/services/service.h"

namespace stowmark::shell::services {

namespace {

namespace fs = std::filesystem;

// GTK 3 patterns are case-sensitive: "zip" becomes "*.[zZ][iI][pP]".
std::string case_insensitive_pattern(const std::string& extension) {
  // A lone "*" means all files; "*.*" would leave out names without a dot.
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
      // Brackets make a wildcard character literal: "a?" becomes "*.[aA][?]", which matches a real
      // question mark only.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// Adds the page's filters; false when they are malformed.
bool add_filters(GtkFileChooser* chooser, const nlohmann::json& filters) {
  // Null stands for an absent argument: the chooser then shows files unfiltered.
  if (filters.is_null()) return true;
  if (!filters.is_array()) return false;
  for (const auto& filter : filters) {
    if (!filter.is_object() || !filter.contains("extensions") || !filter["extensions"].is_array()) {
      return false;
    }
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
    const std::string name = filter.value("name", "");
    gtk_file_filter_set_name(gtk_filter, name.c_str());
    for (const auto& extension : filter["extensions"]) {
      if (!extension.is_string()) {
        // The chooser has not taken this filter yet, so its floating reference is sunk and dropped
        // to free it. Filters added in earlier rounds belong to the chooser and go with it when
        // the caller releases the dialog.
        g_object_ref_sink(gtk_filter);
        g_object_unref(gtk_filter);
        return false;
      }
      gtk_file_filter_add_pattern(gtk_filter,
                                  case_insensitive_pattern(extension.get<std::string>()).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  return true;
}

// A folder is simply opened. For a file path the parent folder is opened if it exists, then the
// name is filled in: saving to "/data/out.zip" opens "/data" and suggests "out.zip", even though
// no such file exists yet.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, bool save) {
  if (default_path.empty()) return;
  const fs::path path(default_path);
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (save) {
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else if (fs::exists(path, ec)) {
    // Selecting a file needs one that exists, unlike the suggested name of a save.
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// Lives on the heap for as long as the signal handler is connected. An empty `reply` means the
// request has been answered.
struct ChooserRequest {
  IpcReply reply;
  bool save = false;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<ChooserRequest*>(data);
  // A repeated response must neither answer twice nor drop the dialog's reference twice.
  if (!request->reply) return;
  // Emptying the stored reply also tells the handler's cleanup that no answer is owed.
  const IpcReply reply = std::exchange(request->reply, nullptr);
  g_autofree gchar* chosen = response == GTK_RESPONSE_ACCEPT
                                 ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                                 : nullptr;
  if (!chosen) {
    reply(IpcResponse::json(nullptr));
  } else {
    // What the user picked becomes reachable for this run: read for an opened file or folder,
    // the archive target for a save.
    if (request->save) {
      // Both grants are made before the reply is sent, so the page's next file call with this path
      // already finds them.
      commands::path_grants().grant_save_target(chosen);
    } else {
      commands::path_grants().grant_read(chosen);
    }
    reply(IpcResponse::json(std::string(chosen)));
  }
  // Keep this last: once the dialog goes, its handler is destroyed and `request` with it.
  g_object_unref(dialog);  // the reference taken when the dialog was shown
}

// Checks that need no dialog come first, so these refusals have nothing to release. Only the
// filters are checked against a live chooser.
void run_chooser(const IpcRequest& request, IpcReply reply, bool save) {
  const auto title = optional_string_arg(request, "title");
  const auto default_path = optional_string_arg(request, "defaultPath");
  const auto directory = bool_arg(request, "directory", false);
  const auto multiple = bool_arg(request, "multiple", false);
  if (!title) return reply(IpcResponse::fail(invalid_args(request, "title", "expected a string")));
  if (!default_path) {
    return reply(IpcResponse::fail(invalid_args(request, "defaultPath", "expected a string")));
  }
  // GTK takes the path as a C string, which would end at the NUL and name a different path.
  if (io::holds_nul(*default_path)) {
    return reply(IpcResponse::fail(
        invalid_args(request, "defaultPath", "the path contains a NUL character")));
  }
  // This tests whether the arguments were valid, not their values: an absent flag is a valid
  // false, while a flag of the wrong type is empty.
  if (!directory || !multiple) {
    return reply(IpcResponse::fail(invalid_args(request, "options", "expected booleans")));
  }
  if (*multiple) {
    return reply(IpcResponse::fail("the open dialog picks one file or one folder only"));
  }
  // `save` wins over `directory`, so a save request never picks a folder.
  const GtkFileChooserAction action = save         ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : *directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                   : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* fallback_title = save ? "Save" : *directory ? "Open Folder" : "Open";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title->empty() ? fallback_title : title->c_str(), main_window(), action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // value() throws on JSON that is not an object, hence the check before it.
  const auto filters =
      request.args.is_object() ? request.args.value("filters", nlohmann::json()) : nlohmann::json();
  if (!add_filters(chooser, filters)) {
    // The handler is not connected yet, so this is the only reference, and `reply` is still here
    // to answer with.
    g_object_unref(dialog);
    return reply(
        IpcResponse::fail(invalid_args(request, "filters", "expected {name, extensions}")));
  }
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  apply_default_path(chooser, *default_path, save);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

  // From here on `reply` is moved from; answers must go through `pending`.
  auto* pending =
      std::make_unique<ChooserRequest>(ChooserRequest{std::move(reply), save}).release();
  // The closure owns `pending`: its cleanup runs when the handler goes away, frees the request and
  // answers null if the dialog ended without a response. The page is therefore not left waiting.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_chooser_response), pending,
      [](gpointer data, GClosure*) {
        std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
        if (request->reply) request->reply(IpcResponse::json(nullptr));
      },
      static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));  // the response handler drops our reference
}

// A null `cancel` makes this a plain notice with one button; otherwise it is a question with two.
// `ok` and `cancel` are only default labels, which the page may replace.
void ask_user(const IpcRequest& request, IpcReply reply, const char* ok, const char* cancel) {
  const auto message = string_arg(request, "message");
  if (!message)
    return reply(IpcResponse::fail(invalid_args(request, "message", "expected a string")));
  const auto title = optional_string_arg(request, "title");
  const auto kind = optional_string_arg(request, "kind", "info");
  const auto ok_label = optional_string_arg(request, "okLabel", ok);
  const auto cancel_label = optional_string_arg(request, "cancelLabel", cancel ? cancel : "");
  if (!title || !kind || !ok_label || !cancel_label) {
    return reply(IpcResponse::fail(invalid_args(request, "options", "expected strings")));
  }
  MessageBox box{*message, *title, *kind, {}};
  // The order matters to the box's layout: cancel is added first and the confirming button last.
  if (cancel) box.buttons.push_back(*cancel_label);
  box.buttons.push_back(*ok_label);
  const bool is_question = cancel != nullptr;
  show_message_box(box, [reply = std::move(reply), is_question](bool confirmed) {
    // A question answers true or false; a notice answers null however it was closed.
    reply(is_question ? IpcResponse::json(confirmed) : IpcResponse::json(nullptr));
  });
}

}  // namespace

// The five commands share two functions: open and save differ by the `save` flag, while ask,
// confirm and message differ only in their labels and in whether there is a cancel button.
void register_dialog_service(channel::CommandTable& table) {
  table.add_service(
      "dialog", "open", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& r, IpcReply reply) { run_chooser(r, std::move(reply), false); });
  table.add_service(
      "dialog", "save", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& r, IpcReply reply) { run_chooser(r, std::move(reply), true); });
  table.add_service(
      "dialog", "ask", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& r, IpcReply reply) { ask_user(r, std::move(reply), "Yes", "No"); });
  table.add_service(
      "dialog", "confirm", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& r, IpcReply reply) { ask_user(r, std::move(reply), "Ok", "Cancel"); });
  table.add_service(
      "dialog", "message", RunOn::MainThread, Grant::MainWindow,
      [](const IpcRequest& r, IpcReply reply) { ask_user(r, std::move(reply), "Ok", nullptr); });
}

}  // namespace stowmark::shell::services
