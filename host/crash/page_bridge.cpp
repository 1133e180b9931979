/*
 * Decodes reports sent by the page and hands them to the native client. Both operations run on a
 * worker, are granted to the main window and answer exactly once, with a null result or a failure
 * that carries the decoder's reason. An envelope is split by parse_envelope and all its events are
 * decoded before the first is captured. A breadcrumb is rebuilt member by member before it is
 * added.
 */
#include "crash/page_bridge.h"

#include "channel/command_table.h"
#include "crash/client.h"
#include "crash/envelope.h"
#include "crash/reporting.h"

namespace stowmark::crash {

std::optional<std::vector<nlohmann::json>> events_from_page_envelope(std::string_view text,
                                                                     std::string* error) {
  auto envelope = parse_envelope(text, error);
  if (!envelope) return std::nullopt;
  std::vector<nlohmann::json> events;
  for (const auto& item : envelope->items) {
    if (item.type() != "event") continue;
    // The payload is separate JSON text that parse_envelope did not look into, so it is checked
    // here.
    auto event = nlohmann::json::parse(item.payload, nullptr, /*allow_exceptions=*/false);
    if (event.is_discarded() || !event.is_object()) {
      if (error) *error = "an event in the envelope is not a JSON object";
      return std::nullopt;
    }
    // The header's id is the one the page already handed out for this event.
    if (!event.contains("event_id") && envelope->header.contains("event_id") &&
        envelope->header["event_id"].is_string()) {
      // Fills a gap only: an event that brings its own id keeps it, and a header id that is not a
      // string is ignored.
      event["event_id"] = envelope->header["event_id"];
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::optional<nlohmann::json> breadcrumb_from_page(const nlohmann::json& value,
                                                   std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<nlohmann::json> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (!value.is_object()) return fail("the breadcrumb is not an object");
  // Starts from an empty object and copies known members, so anything else the page put in is
  // dropped.
  nlohmann::json crumb = nlohmann::json::object();
  for (const char* key : {"type", "category", "level", "message"}) {
    const auto it = value.find(key);
    // An explicit null counts as missing and does not fail the breadcrumb.
    if (it == value.end() || it->is_null()) continue;
    if (!it->is_string()) return fail(std::string("breadcrumb ") + key + " is not a string");
    crumb[key] = *it;
  }
  if (const auto it = value.find("data"); it != value.end() && !it->is_null()) {
    if (!it->is_object()) return fail("breadcrumb data is not an object");
    crumb["data"] = *it;
  }
  if (const auto it = value.find("timestamp"); it != value.end() && !it->is_null()) {
    if (!it->is_number() && !it->is_string()) return fail("breadcrumb timestamp is not a time");
    crumb["timestamp"] = *it;
  }
  // Defaults come after the copying, so a null type or level gets them too.
  if (!crumb.contains("type")) crumb["type"] = "default";
  if (!crumb.contains("level")) crumb["level"] = "info";
  return crumb;
}

void register_sentry_service(channel::CommandTable& table) {
  using channel::IpcRequest;
  using channel::IpcResponse;
  table.add_service(
      "sentry", "envelope", channel::RunOn::Worker, channel::Grant::MainWindow,
      [](const IpcRequest& request, channel::IpcReply reply) {
        std::string text;
        // A request body takes precedence; the `envelope` argument is looked at only without one.
        if (request.has_body) {
          text.assign(request.body.begin(), request.body.end());
        } else if (const auto it = request.args.find("envelope");
                   it != request.args.end() && it->is_string()) {
          text = it->get<std::string>();
        } else {
          reply(IpcResponse::fail("invalid args: `envelope` must be the envelope text"));
          return;
        }
        std::string error;
        auto events = events_from_page_envelope(text, &error);
        if (!events) {
          reply(IpcResponse::fail("invalid envelope: " + error));
          return;
        }
        // With no client the decoded events are dropped and the page still gets a success reply.
        if (auto client = current_client()) {
          // The decoded list is not used again, so the events can be moved out of it.
          for (auto& event : *events) client->capture_event(std::move(event));
        }
        reply(IpcResponse::json(nullptr));
      });
  table.add_service("sentry", "breadcrumb", channel::RunOn::Worker, channel::Grant::MainWindow,
                    [](const IpcRequest& request, channel::IpcReply reply) {
                      std::string error;
                      const auto it = request.args.find("breadcrumb");
                      // A missing argument is decoded as null, which gives the same "not an
                      // object" reason as a wrong value.
                      auto crumb = it == request.args.end() ? breadcrumb_from_page(nullptr, &error)
                                                            : breadcrumb_from_page(*it, &error);
                      if (!crumb) {
                        reply(IpcResponse::fail("invalid breadcrumb: " + error));
                        return;
                      }
                      add_breadcrumb(*crumb);
                      reply(IpcResponse::json(nullptr));
                    });
}

}  // namespace stowmark::crash
