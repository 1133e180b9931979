// Every address the page opens, clicks or hands to window.open passes the opener's filter:
// any bytes, of any length, must be judged without crashing, and exactly as the pattern the
// filter documents would judge them.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "shell/services/opener.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  const bool allowed = stowmark::shell::services::shell_open_allowed(address);
  // The documented pattern as a reference, on inputs short enough for a backtracking engine.
  if (size <= 512) {
    static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    const bool expected =
        address.find('\0') == std::string::npos && std::regex_search(address, pattern);
    if (allowed != expected) __builtin_trap();
  }
  return 0;
}
