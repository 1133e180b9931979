// Operating-system and application information for the page.
#pragma once

#include <optional>
#include <string>

#include "channel/command_table.h"

namespace stowmark::shell::services {

// A POSIX locale name ("fr_CA.UTF-8@euro") as a BCP-47 tag ("fr-CA"); nullopt for the
// "C"/"POSIX" locales and for values that name no language.
std::optional<std::string> bcp47_from_posix_locale(const std::string& value);

// The first set value of LC_ALL, LC_MESSAGES, LANG, converted as above.
std::optional<std::string> locale_from_environment();

// "deb" when the executable lives under /usr (installed from the package), else "none"
// (a build tree or an unpacked copy): the updater only replaces packaged installs.
std::string bundle_type();

void register_os_service(channel::CommandTable& table);
void register_app_service(channel::CommandTable& table);

}  // namespace stowmark::shell::services
