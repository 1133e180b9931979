// The host's JSON check gives the parser's verdict on any bytes: a text the parser would refuse
// is never written as JSON, and a text it reads is never refused.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/services/json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (stowmark::shell::services::is_json(text) != nlohmann::json::accept(text)) __builtin_trap();
  return 0;
}
