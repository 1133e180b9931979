/*
 * Exposes the self-update flow to the page as four commands, each answered with one reply. All
 * four handlers share a single Updater, because a check leaves behind the offer that a later
 * download uses, and install needs the file that download verified. Errors go back as failed
 * responses, while download progress travels separately as events through the emitter.
 */
#include "update/updater_service.h"

#include <memory>

namespace stowmark::update {
namespace {

using channel::Grant;
using channel::IpcReply;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::RunOn;
using nlohmann::json;

// Each callback holds its own copy of `emit`, so the listener does not depend on the caller's
// reference staying alive.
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

// `selfInstall` false: the page offers no download and points to the package manager.
json offer_json(const UpdateOffer& offer, bool self_install) {
  // A missing date or note becomes an explicit null, so the page finds the same four keys in every
  // offer.
  json date = offer.date ? json(*offer.date) : json(nullptr);
  json body = offer.notes ? json(*offer.notes) : json(nullptr);
  return {{"version", offer.version},
          {"date", std::move(date)},
          {"body", std::move(body)},
          {"selfInstall", self_install}};
}

// Success carries no data, so the page gets null; only a failed status brings an error.
IpcResponse answer(const Status& status) {
  return status.ok() ? IpcResponse::json(nullptr) : IpcResponse::fail(status.error());
}

}  // namespace

void register_updater_service(channel::CommandTable& table, UpdaterConfig config,
                              EventEmitter emit) {
  // Network and file work: every operation runs on the worker pool.
  auto updater = std::make_shared<Updater>(std::move(config));
  // The captured shared_ptr keeps the Updater alive after this function returns.
  table.add_service("updater", "check", RunOn::Worker, Grant::MainWindow,
                    [updater](const IpcRequest&, IpcReply reply) {
                      auto found = updater->check();
                      if (!found.ok()) return reply(IpcResponse::fail(found.error()));
                      // No newer version is a successful null, not an error. A failing
                      // can_install() does not fail the check either: a program under /usr still
                      // gets its offer, with selfInstall false.
                      reply(found.value() ? IpcResponse::json(offer_json(
                                                *found.value(), updater->can_install().ok()))
                                          : IpcResponse::json(nullptr));
                    });
  table.add_service("updater", "download", RunOn::Worker, Grant::MainWindow,
                    [updater, emit](const IpcRequest&, IpcReply reply) {
                      reply(answer(updater->download(progress_events(emit))));
                    });
  table.add_service(
      "updater", "install", RunOn::Worker, Grant::MainWindow,
      [updater](const IpcRequest&, IpcReply reply) { reply(answer(updater->install())); });
  table.add_service("updater", "download_and_install", RunOn::Worker, Grant::MainWindow,
                    [updater, emit](const IpcRequest&, IpcReply reply) {
                      reply(answer(updater->download_and_install(progress_events(emit))));
                    });
}

}  // namespace stowmark::update
