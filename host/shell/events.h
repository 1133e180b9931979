// Events from the host to the page ("menu-action", service events). Thread-safe: the
// payload is delivered on the main loop to the main window's page; without a window the
// event is dropped.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace stowmark::shell {

void emit_event(const std::string& event, const nlohmann::json& payload);

// Installed by the window: delivers one event to the page (main thread only).
using EventSink = std::function<void(const std::string& event, const nlohmann::json& payload)>;
void set_event_sink(EventSink sink);

}  // namespace stowmark::shell
