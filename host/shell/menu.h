// The application menu: four submenus of identified items. On Linux the UI draws its own
// menus, so the model is installed as application actions (with their accelerators) and as
// the application's menu model, but no menu bar is shown.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace stowmark::shell {

struct MenuItem {
  std::string id;           // stable identifier; empty for a separator
  std::string text;         // display text
  std::string accelerator;  // "CmdOrCtrl+..." form, empty when none
  bool predefined = false;  // a platform editing item (acts on the focused content itself)
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

const std::vector<Submenu>& menu_model();

// "CmdOrCtrl+Shift+I" -> "<Primary><Shift>i"; "" when the text cannot be converted.
std::string to_gtk_accelerator(const std::string& accelerator);

// What the host does with an activated item: `hide` minimises, `show` shows, everything
// else is forwarded to the page as "menu-action".
enum class MenuOutcome { Minimise, Show, ForwardToPage, Ignore };
MenuOutcome menu_outcome(const std::string& id);

// Adds one action per identified item to `map` ("app.<id>"), calling `on_activate(id)`.
void add_menu_actions(GActionMap* map, std::function<void(const std::string&)> on_activate);
// Sets the accelerators of the items on `app` and its menu model (not shown on Linux).
void install_menu(GtkApplication* app);

}  // namespace stowmark::shell
