// Envelopes and breadcrumbs come from the page; whatever it sends must be refused cleanly
// or decoded, never crash the host.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crash/envelope.h"
#include "crash/page_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto envelope = stowmark::crash::parse_envelope(text, &error)) {
    // Whatever parsed must survive a round trip through the writer.
    const auto again =
        stowmark::crash::parse_envelope(stowmark::crash::serialize_envelope(*envelope), &error);
    if (!again || again->items.size() != envelope->items.size()) __builtin_trap();
  }
  (void)stowmark::crash::events_from_page_envelope(text, &error);
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded()) (void)stowmark::crash::breadcrumb_from_page(json, &error);
  return 0;
}
