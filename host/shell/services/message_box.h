// Native message and confirmation boxes, modal to the main window. They never block the main
// loop: the answer arrives through a callback when the user closes the box.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace stowmark::shell::services {

struct MessageBox {
  std::string message;
  std::string title;
  std::string kind = "info";  // "info", "warning" or "error"
  // Button labels, the confirming one last. One label for a plain message box.
  std::vector<std::string> buttons{"Ok"};
};

// `on_answer(true)` when the confirming (last) button was pressed; false for any other way
// of closing (cancel button, Escape, window close).
void show_message_box(const MessageBox& box, std::function<void(bool confirmed)> on_answer);

}  // namespace stowmark::shell::services
