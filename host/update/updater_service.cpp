#include "update/updater_service.h"

#include <memory>

#include "shell/events.h"

namespace stowmark::update {
namespace {

using nlohmann::json;
using shell::IpcReply;
using shell::IpcRequest;
using shell::IpcResponse;
using shell::RunOn;

DownloadListener progress_events(const EventEmitter& emit) {
  return DownloadListener{
      [emit](uint64_t length) {
        emit(kProgressEvent, {{"event", "Started"}, {"data", {{"contentLength", length}}}});
      },
      [emit](uint64_t chunk) {
        emit(kProgressEvent, {{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
      },
      [emit] {
        emit(kProgressEvent, {{"event", "Finished"}});
      },
  };
}

json offer_json(const UpdateOffer& offer) {
  json date = offer.date ? json(*offer.date) : json(nullptr);
  json body = offer.notes ? json(*offer.notes) : json(nullptr);
  return {{"version", offer.version}, {"date", std::move(date)}, {"body", std::move(body)}};
}

IpcResponse answer(const Status& status) {
  return status.ok() ? IpcResponse::json(nullptr) : IpcResponse::fail(status.error());
}

}  // namespace

void register_updater_service(shell::ServiceRegistry& registry) {
  register_updater_service(
      registry, configured_updater(),
      [](const std::string& event, const json& payload) { shell::emit_event(event, payload); });
}

void register_updater_service(shell::ServiceRegistry& registry, UpdaterConfig config,
                              EventEmitter emit) {
  // Network and file work: every operation runs on the worker pool.
  auto updater = std::make_shared<Updater>(std::move(config));
  registry.add("updater", "check", RunOn::Worker, [updater](const IpcRequest&, IpcReply reply) {
    auto found = updater->check();
    if (!found.ok()) return reply(IpcResponse::fail(found.error()));
    reply(found.value() ? IpcResponse::json(offer_json(*found.value()))
                        : IpcResponse::json(nullptr));
  });
  registry.add("updater", "download", RunOn::Worker,
               [updater, emit](const IpcRequest&, IpcReply reply) {
                 reply(answer(updater->download(progress_events(emit))));
               });
  registry.add("updater", "install", RunOn::Worker,
               [updater](const IpcRequest&, IpcReply reply) { reply(answer(updater->install())); });
  registry.add("updater", "download_and_install", RunOn::Worker,
               [updater, emit](const IpcRequest&, IpcReply reply) {
                 reply(answer(updater->download_and_install(progress_events(emit))));
               });
}

}  // namespace stowmark::update
