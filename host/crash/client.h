// The native report client: one shared configuration (release, environment, endpoint) for
// every report that leaves the process, the scope added to each event (breadcrumbs,
// contexts), the filter that strips the machine's host name, and the release-health session.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crash/dsn.h"

namespace stowmark::crash {

class Transport;

struct ClientOptions {
  std::optional<Dsn> dsn;  // nullopt: reporting disabled, nothing is ever sent
  std::string release;
  std::string environment = "production";
  double sample_rate = 1.0;         // error events
  double traces_sample_rate = 0.0;  // no performance traces are produced at all
  bool debug = false;
  bool send_default_pii = false;   // never attach addresses or user names by default
  bool attach_stacktrace = false;  // plain message events carry no stack
  size_t max_breadcrumbs = 100;
  bool auto_session_tracking = true;
  std::chrono::milliseconds shutdown_timeout{2000};
  std::string http_proxy;
  std::string https_proxy;
};

// The options for this process: the endpoint from build_dsn, else SENTRY_DSN (an invalid
// value there disables reporting); the environment from SENTRY_ENVIRONMENT; proxies from
// the environment. A non-empty build_dsn that does not parse is an error:
// "invalid value for DSN".
std::optional<ClientOptions> client_options(std::string_view build_dsn, std::string* error);

struct Attachment {
  std::string filename;
  std::string attachment_type;  // "event.minidump" for crash dumps
  std::string content_type = "application/octet-stream";
  std::string data;
};

struct CaptureExtras {
  std::vector<Attachment> attachments;
  bool native_images = false;  // add this process's loaded images (native events)
};

// The filter every event passes before it is sent: the host name goes, nothing is dropped.
void before_send(nlohmann::json& event);

std::string new_uuid();           // version 4, lower-case, with dashes
std::string iso_timestamp_now();  // UTC, milliseconds, "Z"

class Client {
 public:
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool enabled() const { return transport_ != nullptr; }
  const ClientOptions& options() const { return options_; }

  // Fills what the event leaves unset (id, time, release, environment, platform, contexts,
  // breadcrumbs), applies before_send and queues it. Returns the event id, empty when
  // reporting is disabled or the event was sampled out.
  std::string capture_event(nlohmann::json event, CaptureExtras extras = {});
  void add_breadcrumb(nlohmann::json breadcrumb);
  std::vector<nlohmann::json> breadcrumbs() const;

  void start_session();
  // Sends the session's final state ("exited" or "crashed"); later calls do nothing.
  void end_session(std::string_view status = "exited");
  // The running session's id and start (seconds since the epoch), for the crash companion.
  std::optional<std::pair<std::string, int64_t>> session_identity() const;

  bool flush(std::chrono::milliseconds timeout);

  // A session update for a run that ended elsewhere (the crash companion reports the
  // crashed parent's session with it).
  void send_session_update(const std::string& sid, int64_t started_epoch_seconds,
                           std::string_view status, uint32_t errors);

 private:
  bool send_envelope(const std::string& event_id, std::string item_type, std::string payload,
                     const std::vector<Attachment>& attachments);
  nlohmann::json session_payload(bool init) const;  // under mutex_

  ClientOptions options_;
  std::unique_ptr<Transport> transport_;
  nlohmann::json contexts_;
  mutable std::mutex mutex_;
  std::deque<nlohmann::json> breadcrumbs_;
  struct Session {
    std::string sid;
    std::chrono::system_clock::time_point started;
    std::string started_text;
    uint32_t errors = 0;
    bool ended = false;
  };
  std::optional<Session> session_;
};

}  // namespace stowmark::crash
