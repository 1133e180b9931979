// The permissions of the main window's page: which shell service operations it may call.
// Named host commands are not listed here; their own argument and path checks apply.
#pragma once

#include <string>
#include <vector>

namespace stowmark::shell {

// True when the capability of window "main" allows "plugin:<service>|<operation>".
bool operation_allowed(const std::string& service, const std::string& operation);

// Every granted operation as "plugin:<service>|<operation>", sorted.
std::vector<std::string> granted_operations();

}  // namespace stowmark::shell
