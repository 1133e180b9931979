/*
 * Turns events and session changes into envelopes and hands them to a transport. An event is
 * sampled, filled with defaults, given contexts and breadcrumbs, filtered by before_send,
 * serialized and then sent. Without an endpoint there is no transport, and the capture and session
 * calls return early. mutex_ guards breadcrumbs_ and session_; it is released before anything is
 * sent, so a send does not block threads that add breadcrumbs. A client runs at most one session,
 * from start_session to end_session.
 */
#include "crash/client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "base/config.h"
#include "crash/envelope.h"
#include "crash/native_context.h"
#include "crash/transport.h"

namespace stowmark::crash {
namespace {

constexpr const char* kClientName = "stowmark.native";

// Whole seconds come from gmtime_r, which fills a caller-owned struct and so suits several
// threads; the milliseconds are appended by hand because strftime has no field for them. 1500 ms
// after the epoch gives "1970-01-01T00:00:01.500Z".
std::string iso_timestamp(std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[40];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", static_cast<int>(millis));
  return buffer;
}

std::mt19937_64& random_engine() {
  // One engine per thread, seeded on first use, so ids and sampling draws need no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

// An empty variable counts as unset, so an empty SENTRY_ENVIRONMENT keeps the default environment.
const char* env_or_null(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// A missing level counts as an error, and an exception counts whatever its level.
bool counts_as_error(const nlohmann::json& event) {
  const auto level = event.value("level", std::string("error"));
  return level == "error" || level == "fatal" || event.contains("exception");
}

}  // namespace

std::string new_uuid() {
  std::uniform_int_distribution<uint32_t> byte(0, 255);
  uint8_t b[16];
  for (auto& x : b) x = static_cast<uint8_t>(byte(random_engine()));
  // These two lines set the version and variant bits and keep the other bits random: 0xa7 in byte
  // 6 becomes 0x47, and 0xff in byte 8 becomes 0xbf.
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

std::string iso_timestamp_now() { return iso_timestamp(std::chrono::system_clock::now()); }

void before_send(nlohmann::json& event) {
  // Erasing a key throws on a value that is neither an object nor null, hence the type test; an
  // absent key is simply ignored.
  if (event.is_object()) event.erase("server_name");
}

std::optional<ClientOptions> client_options(std::string_view build_dsn, std::string* error) {
  ClientOptions options;
  options.release = release_name();
  if (const char* environment = env_or_null("SENTRY_ENVIRONMENT"))
    options.environment = environment;
  // A non-empty build_dsn settles the matter: SENTRY_DSN is not consulted, even when build_dsn
  // fails to parse. With neither set, the options still come back, without an endpoint.
  if (!build_dsn.empty()) {
    options.dsn = parse_dsn(build_dsn);
    if (!options.dsn) {
      if (error) *error = "invalid value for DSN";
      return std::nullopt;
    }
  } else if (const char* from_env = env_or_null("SENTRY_DSN")) {
    options.dsn = parse_dsn(from_env);  // an unusable value only disables reporting
  }
  options.http_proxy = proxy_from_environment("http");
  options.https_proxy = proxy_from_environment("https");
  return options;
}

Client::Client(ClientOptions options) : options_(std::move(options)) {
  // Leaving transport_ null is what makes enabled() false. contexts_ is filled only here and read
  // later without the lock, so it must not change after construction.
  if (!options_.dsn) return;
  transport_ = std::make_unique<Transport>(TransportOptions{
      *options_.dsn, options_.http_proxy, options_.https_proxy, std::chrono::seconds(10), 64});
  contexts_ = native_contexts();
}

// Defined here because the header only forward-declares Transport, and unique_ptr needs the
// complete type to delete it.
Client::~Client() = default;

std::string Client::capture_event(nlohmann::json event, CaptureExtras extras) {
  if (!enabled() || !event.is_object()) return {};
  // The draw lies in [0, 1), so a rate of 0.25 keeps draws below 0.25 and a rate of 0 drops
  // everything. Sampled-out events leave before the session's error count is touched.
  if (options_.sample_rate < 1.0 &&
      std::uniform_real_distribution<double>(0, 1)(random_engine()) >= options_.sample_rate) {
    return {};
  }
  if (!event.contains("event_id") || !event["event_id"].is_string()) {
    std::string id = new_uuid();
    // Events carry the id as 32 hex digits without dashes, unlike the session id, which keeps
    // them.
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    event["event_id"] = id;
  }
  if (!event.contains("timestamp")) event["timestamp"] = iso_timestamp_now();
  if (!event.contains("platform")) event["platform"] = "native";
  if (!event.contains("level")) event["level"] = "error";
  if (!event.contains("release") || event["release"].is_null()) event["release"] = options_.release;
  if (!event.contains("environment") || event["environment"].is_null()) {
    event["environment"] = options_.environment;
  }
  if (!event.contains("sdk")) event["sdk"] = {{"name", kClientName}, {"version", app::kVersion}};
  // Indexing creates a null member when the event has none; the next line turns that, or any other
  // non-object, into an object. Contexts already in the event win over the client's own.
  auto& contexts = event["contexts"];
  if (!contexts.is_object()) contexts = nlohmann::json::object();
  for (const auto& [key, value] : contexts_.items()) {
    if (!contexts.contains(key)) contexts[key] = value;
  }
  if (extras.native_images) event["debug_meta"]["images"] = loaded_images();
  {
    std::lock_guard lock(mutex_);
    const auto existing = event.find("breadcrumbs");
    // An empty array, or an object whose "values" is empty, does not count as the event's own
    // trail, so the client's breadcrumbs replace it.
    const bool has_own =
        existing != event.end() &&
        ((existing->is_array() && !existing->empty()) ||
         (existing->is_object() && existing->contains("values") && !(*existing)["values"].empty()));
    if (!has_own && !breadcrumbs_.empty()) {
      event["breadcrumbs"] = {{"values", nlohmann::json(breadcrumbs_)}};
    }
    // The count is not sent now; it goes out with the final payload from end_session. Events
    // captured after the session ended no longer change it.
    if (session_ && !session_->ended && counts_as_error(event)) ++session_->errors;
  }
  // Must stay after the last change to the event and before dump_json, or the filter would miss
  // what is sent.
  before_send(event);
  const std::string id = event["event_id"].get<std::string>();
  send_envelope(id, "event", dump_json(event), extras.attachments);
  // The id is returned whether or not the transport accepted the envelope.
  return id;
}

// Dereferences both the endpoint and transport_, so callers must know the client is enabled.
// end_session relies on session_ for this, since only an enabled client ever sets it. Session
// envelopes pass an empty event_id and so carry none in the header.
bool Client::send_envelope(const std::string& event_id, std::string item_type, std::string payload,
                           const std::vector<Attachment>& attachments) {
  Envelope envelope;
  envelope.header = {{"sent_at", iso_timestamp_now()},
                     {"dsn", options_.dsn->original},
                     {"sdk", {{"name", kClientName}, {"version", app::kVersion}}}};
  if (!event_id.empty()) envelope.header["event_id"] = event_id;
  envelope.items.push_back({{{"type", std::move(item_type)}}, std::move(payload)});
  for (const auto& attachment : attachments) {
    envelope.items.push_back({{{"type", "attachment"},
                               {"filename", attachment.filename},
                               {"attachment_type", attachment.attachment_type},
                               {"content_type", attachment.content_type}},
                              attachment.data});
  }
  return transport_->send(serialize_envelope(envelope));
}

void Client::add_breadcrumb(nlohmann::json breadcrumb) {
  if (!breadcrumb.is_object()) return;
  if (!breadcrumb.contains("timestamp") || breadcrumb["timestamp"].is_null()) {
    breadcrumb["timestamp"] = iso_timestamp_now();
  }
  std::lock_guard lock(mutex_);
  // The newest entry goes in first, then the oldest ones are dropped: with a limit of 100, the
  // 101st pushes out the first. A limit of 0 keeps none.
  breadcrumbs_.push_back(std::move(breadcrumb));
  while (breadcrumbs_.size() > options_.max_breadcrumbs) breadcrumbs_.pop_front();
}

std::vector<nlohmann::json> Client::breadcrumbs() const {
  std::lock_guard lock(mutex_);
  return {breadcrumbs_.begin(), breadcrumbs_.end()};
}

// Reads session_ without locking, because its callers already hold mutex_ and a std::mutex cannot
// be locked twice by one thread. session_ must be set.
nlohmann::json Client::session_payload(bool init) const {
  nlohmann::json payload = {
      {"sid", session_->sid},
      {"init", init},
      {"started", session_->started_text},
      {"timestamp", iso_timestamp_now()},
      {"status", "ok"},
      {"errors", session_->errors},
      {"attrs", {{"release", options_.release}, {"environment", options_.environment}}}};
  return payload;
}

void Client::start_session() {
  if (!enabled() || !options_.auto_session_tracking) return;
  std::string payload;
  {
    std::lock_guard lock(mutex_);
    // session_ is never reset, so a call after end_session does not start a second session either.
    if (session_) return;
    const auto now = std::chrono::system_clock::now();
    session_ = Session{new_uuid(), now, iso_timestamp(now)};
    payload = dump_json(session_payload(true));
  }
  send_envelope({}, "session", std::move(payload), {});
}

void Client::end_session(std::string_view status) {
  std::string payload;
  {
    std::lock_guard lock(mutex_);
    if (!session_ || session_->ended) return;
    // Set under the lock, so of two threads ending the session only one sends the final state.
    session_->ended = true;
    auto final_state = session_payload(false);
    final_state["status"] = status;
    final_state["duration"] =
        std::chrono::duration<double>(std::chrono::system_clock::now() - session_->started).count();
    payload = dump_json(final_state);
  }
  send_envelope({}, "session", std::move(payload), {});
}

// Also answers for a session that has ended. The start is cut to whole seconds, so a time rebuilt
// from it has no milliseconds.
std::optional<std::pair<std::string, int64_t>> Client::session_identity() const {
  std::lock_guard lock(mutex_);
  if (!session_) return std::nullopt;
  return std::make_pair(
      session_->sid, static_cast<int64_t>(std::chrono::system_clock::to_time_t(session_->started)));
}

// Works only from its arguments and the options, not session_, so it takes no lock and leaves this
// client's own session alone.
void Client::send_session_update(const std::string& sid, int64_t started_epoch_seconds,
                                 std::string_view status, uint32_t errors) {
  if (!enabled()) return;
  const auto started = std::chrono::system_clock::from_time_t(started_epoch_seconds);
  nlohmann::json payload = {
      {"sid", sid},
      {"init", false},
      {"started", iso_timestamp(started)},
      {"timestamp", iso_timestamp_now()},
      {"status", status},
      {"errors", errors},
      {"duration",
       std::chrono::duration<double>(std::chrono::system_clock::now() - started).count()},
      {"attrs", {{"release", options_.release}, {"environment", options_.environment}}}};
  send_envelope({}, "session", dump_json(payload), {});
}

bool Client::flush(std::chrono::milliseconds timeout) {
  // With reporting disabled nothing can be pending, so the wait counts as done.
  return transport_ ? transport_->flush(timeout) : true;
}

}  // namespace stowmark::crash
