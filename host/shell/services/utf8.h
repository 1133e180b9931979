// Text that travels back to the page as a JSON string must be valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace stowmark::shell::services {

// Replaces every ill-formed UTF-8 sequence with U+FFFD, the way the page's text decoder does,
// so that any bytes can travel as a JSON string.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace stowmark::shell::services
