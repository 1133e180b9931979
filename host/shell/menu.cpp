/*
 * Keeps one static table of submenus and derives everything else from it: the GActions, the GMenu
 * tree with its accelerators, and the decision what an activated id leads to. The item id ties
 * these together, since add_menu_actions registers it as the action name and install_menu refers
 * to it as "app." plus the id. Those references resolve when the map given to add_menu_actions is
 * the application itself.
 */
#include "shell/menu.h"

#include <cctype>
#include <memory>

namespace stowmark::shell {

// Built on first use and shared by reference afterwards. A new item with an id gets its action and
// its forwarding to the page from the loops below without further code.
const std::vector<Submenu>& menu_model() {
  static const std::vector<Submenu> model = {
      {"Stowmark By Larkspan",
       {{"settings", "Settings", "CmdOrCtrl+,"},
        {"check_updates", "Check for Updates", ""},
        {"hide", "Hide", "CmdOrCtrl+H"},
        {"show", "Show", ""},
        {"quit", "Quit", "CmdOrCtrl+Q"}}},
      {"File",
       {{"export_file", "Export File", "CmdOrCtrl+E"},
        {"import_file", "Import File", "CmdOrCtrl+I"},
        {"save_file", "Save File", "CmdOrCtrl+S"},
        {"", "", ""},
        {"open_project_folder", "Open Project Folder", "CmdOrCtrl+Shift+I"},
        {"", "", ""},
        {"save_unfinished_package", "Save Unfinished Package", ""},
        {"reset_project", "Reset Project", ""}}},
      {"Edit",
       {{"undo", "Undo", "", true},
        {"redo", "Redo", "", true},
        {"", "", ""},
        {"copy", "Copy", "", true},
        {"paste", "Paste", "", true},
        {"cut", "Cut", "", true},
        {"select_all", "Select All", "", true}}},
      {"Help", {{"report_bug", "Report Bug", ""}, {"discord", "Discord", ""}}},
  };
  return model;
}

// Strips modifiers from the left until no "+" is left, then converts the key. "CmdOrCtrl+Shift+I"
// gives "<Primary>", then "<Shift>", and the remaining "I" becomes "i".
std::string to_gtk_accelerator(const std::string& accelerator) {
  if (accelerator.empty()) return "";
  std::string result;
  std::string rest = accelerator;
  for (;;) {
    const auto plus = rest.find('+', 1);  // a lone "+" key stays a key
    if (plus == std::string::npos) break;
    const std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl") {
      result += "<Primary>";
    } else if (modifier == "Shift") {
      result += "<Shift>";
    } else if (modifier == "Alt") {
      result += "<Alt>";
    } else {
      // One unknown modifier discards the whole accelerator, so an item gets no shortcut rather
      // than a different one.
      return "";
    }
  }
  // GTK wants key names for punctuation, not the characters; other punctuation needs its own line
  // here, or the result is empty.
  if (rest == ",") return result + "comma";
  if (rest == ".") return result + "period";
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    return result + static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
  }
  return "";
}

// "hide" and "show" are also in the model, so they must be tested before the loop, which would
// forward them. "quit" is forwarded; "copy", being predefined, and unknown ids are ignored.
MenuOutcome menu_outcome(const std::string& id) {
  if (id == "hide") return MenuOutcome::Minimise;
  if (id == "show") return MenuOutcome::Show;
  for (const auto& submenu : menu_model()) {
    for (const auto& item : submenu.items) {
      if (!item.id.empty() && item.id == id && !item.predefined) return MenuOutcome::ForwardToPage;
    }
  }
  return MenuOutcome::Ignore;
}

void add_menu_actions(GActionMap* map, std::function<void(const std::string&)> on_activate) {
  // The actions share one callback object through reference counting, so it lives until the last
  // closure is destroyed.
  auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(on_activate));
  for (const auto& submenu : menu_model()) {
    for (const auto& item : submenu.items) {
      if (item.id.empty() || item.predefined) continue;
      GSimpleAction* action = g_simple_action_new(item.id.c_str(), nullptr);
      // The closure owns a reference to the shared callback for the action's lifetime.
      auto* holder = new std::shared_ptr<std::function<void(const std::string&)>>(shared);
      g_signal_connect_data(
          action, "activate",
          G_CALLBACK(+[](GSimpleAction* a, GVariant*, gpointer data) {
            auto& callback = *static_cast<std::shared_ptr<std::function<void(const std::string&)>>*>(data);
            (*callback)(g_action_get_name(G_ACTION(a)));
          }),
          holder,
          [](gpointer data, GClosure*) {
            delete static_cast<std::shared_ptr<std::function<void(const std::string&)>>*>(data);
          },
          GConnectFlags(0));
      g_action_map_add_action(map, G_ACTION(action));
      // The map holds its own reference, so the local one is released.
      g_object_unref(action);
    }
  }
}

// Separators become section borders: File, with two of them, ends up as three sections of three,
// one and two items.
void install_menu(GtkApplication* app) {
  GMenu* bar = g_menu_new();
  for (const auto& submenu : menu_model()) {
    GMenu* menu = g_menu_new();
    GMenu* section = g_menu_new();
    for (const auto& item : submenu.items) {
      if (item.id.empty()) {
        g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        // The menu keeps the finished section alive; the variable then moves on to a new, empty
        // one.
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      // Editing items act on the focused web content through its own key bindings.
      const std::string action = item.predefined ? "" : "app." + item.id;
      g_menu_append(section, item.text.c_str(), action.empty() ? nullptr : action.c_str());
      const std::string accel = to_gtk_accelerator(item.accelerator);
      if (!accel.empty() && !action.empty()) {
        const char* accels[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(app, action.c_str(), accels);
      }
    }
    // No separator follows the last group, so it is appended here; without this the final items of
    // a submenu would be lost.
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(menu));
    g_object_unref(menu);
  }
  gtk_application_set_menubar(app, G_MENU_MODEL(bar));
  g_object_unref(bar);
}

}  // namespace stowmark::shell
