#include "shell/services/script_dialogs.h"

#include "shell/services/message_box.h"

namespace stowmark::shell::services {

bool handle_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog) {
  const char* text = webkit_script_dialog_get_message(dialog);
  const std::string message = text ? text : "";
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      // Not keeping a reference lets WebKit finish the alert when this returns.
      show_message_box({message, "", "info", {"Ok"}}, [](bool) {});
      return true;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      // Holding a reference keeps the dialog open until the user answers.
      webkit_script_dialog_ref(dialog);
      show_message_box({message, "", "info", {"Cancel", "Ok"}}, [dialog](bool confirmed) {
        webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
      });
      return true;
    default:
      return false;
  }
}

}  // namespace stowmark::shell::services
