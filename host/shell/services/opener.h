// The shell opener: hands http(s), mailto and tel addresses to the desktop's default handler.
#pragma once

#include <string>

#include "channel/command_table.h"

namespace stowmark::shell::services {

// True for addresses the opener accepts: "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+", without
// a NUL byte. Checked by prefix, not by a pattern engine, so any length is safe.
// Also used by the navigation policy for clicked external links.
bool shell_open_allowed(const std::string& address);

// Starts `xdg-open <address>` (or `gio open <address>` when xdg-open is missing) without a
// shell and without waiting for it; an empty string on success, else what failed.
std::string open_with_default_handler(const std::string& address);

void register_shell_opener(channel::CommandTable& table);

}  // namespace stowmark::shell::services
