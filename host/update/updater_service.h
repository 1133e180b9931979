// The self-update service of the page: "plugin:updater|check", "download", "install" and
// "download_and_install". Download progress goes to the page as "updater://progress" events
// ({event: "Started", data: {contentLength}}, {event: "Progress", data: {chunkLength}},
// {event: "Finished"}).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "channel/command_table.h"
#include "update/updater.h"

namespace stowmark::update {

inline constexpr const char* kProgressEvent = "updater://progress";

using EventEmitter = std::function<void(const std::string& event, const nlohmann::json& payload)>;

// `config` is usually configured_updater() (the build settings); `emit` delivers the progress
// events (the app hands them to the main window's page).
void register_updater_service(channel::CommandTable& table, UpdaterConfig config,
                              EventEmitter emit);

}  // namespace stowmark::update

namespace stowmark {
using update::register_updater_service;
}  // namespace stowmark
