/*
 * Drives the report client, its set-up and the page's report commands against a local endpoint,
 * then reads back what arrived. A test builds a Client directly or through
 * init_crash_reporting_with, sends reports and takes the recorded requests from the endpoint.
 * items_of and of_type turn the request bodies into JSON of one item type for the checks. The DSN,
 * the proxy and the environment name can come from process-wide variables, so ScopedEnv sets them
 * for a block and puts the old values back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "channel/command_table.h"
#include "channel/ipc.h"
#include "crash/client.h"
#include "crash/crash_capture.h"
#include "crash/envelope.h"
#include "crash/reporting.h"
#include "tests/support/report_endpoint.h"

namespace stowmark::crash {
namespace {
using stowmark::test_support::ReportEndpoint;
using RecordedRequest = stowmark::test_support::LocalHttpServer::Request;
using namespace std::chrono_literals;

// Sets (or, with nullptr, removes) an environment variable for one test.
class ScopedEnv {
 public:
  // name is kept as a pointer and must outlive the object, as the literals used here do. The old
  // value is copied, since setenv may overwrite the storage getenv points to.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty old_ means the variable was unset before, so it is removed again rather than left as
  // an empty string.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Item {
  std::string type;
  nlohmann::json header;
  std::string payload;
  // Parsed on demand, so items whose payload is not JSON can still be collected; parse throws on
  // such text.
  nlohmann::json json() const { return nlohmann::json::parse(payload); }
};

// Flattens the envelopes into one list, in order of arrival. A body that does not parse fails the
// test but is skipped, so the remaining envelopes are still examined.
std::vector<Item> items_of(const std::vector<RecordedRequest>& requests) {
  std::vector<Item> items;
  for (const auto& request : requests) {
    std::string error;
    auto envelope = parse_envelope(request.body, &error);
    EXPECT_TRUE(envelope) << error;
    if (!envelope) continue;
    for (auto& item : envelope->items) items.push_back({item.type(), item.header, item.payload});
  }
  return items;
}

std::vector<nlohmann::json> of_type(const std::vector<Item>& items, const std::string& type) {
  std::vector<nlohmann::json> out;
  for (const auto& item : items) {
    if (item.type == type) out.push_back(item.json());
  }
  return out;
}

// Bypasses client_options, so these options do not pass through its reading of the environment;
// what is not set here keeps its ClientOptions default.
ClientOptions options_for(const ReportEndpoint& server) {
  ClientOptions options;
  options.dsn = parse_dsn(server.dsn());
  options.release = "app@1.0.8";
  return options;
}

TEST(ReportClient, EventArrivesFilledInWithoutServerName) {
  ReportEndpoint server;
  Client client(options_for(server));
  // Five more than the limit of 100: crumbs 0 to 4 fall out, which leaves 5 to 104.
  for (int i = 0; i < 105; ++i) client.add_breadcrumb({{"message", "crumb " + std::to_string(i)}});
  // server_name is supplied on purpose, to show that it is stripped even when the caller sets it,
  // while the caller's level is kept.
  const auto id = client.capture_event(
      {{"message", {{"formatted", "boom"}}}, {"server_name", "my-laptop"}, {"level", "warning"}});
  ASSERT_EQ(id.size(), 32u);
  ASSERT_TRUE(client.flush(5s));

  // A finished flush does not yet mean a recorded request, because the endpoint may answer before
  // it records.
  const auto requests = server.wait_for(1, 5s);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/42/envelope/");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-sentry-envelope");
  EXPECT_NE(
      requests[0].headers.at("x-sentry-auth").find("sentry_key=0123456789abcdef0123456789abcdef"),
      std::string::npos);
  const auto events = of_type(items_of(requests), "event");
  ASSERT_EQ(events.size(), 1u);
  const auto& event = events[0];
  EXPECT_FALSE(event.contains("server_name"));
  EXPECT_EQ(event["event_id"], id);
  EXPECT_EQ(event["release"], "app@1.0.8");
  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["level"], "warning");
  for (const char* context : {"os", "device", "runtime"})
    EXPECT_TRUE(event["contexts"].contains(context));
  EXPECT_FALSE(event.contains("user"));
  const auto& crumbs = event["breadcrumbs"]["values"];
  ASSERT_EQ(crumbs.size(), 100u);  // the oldest five were dropped
  EXPECT_EQ(crumbs.front()["message"], "crumb 5");
  EXPECT_EQ(crumbs.back()["message"], "crumb 104");
  EXPECT_TRUE(crumbs.back().contains("timestamp"));
}

TEST(ReportClient, UnreachableEndpointDoesNotBlockCapture) {
  ClientOptions options;
  options.dsn = parse_dsn("http://key@127.0.0.1:1/1");  // nothing listens on port 1
  Client client(std::move(options));
  const auto before = std::chrono::steady_clock::now();
  // Connecting has to happen away from the calling thread: five captures together get less than a
  // second, though none can be delivered.
  for (int i = 0; i < 5; ++i) client.capture_event({{"message", "x"}});
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_TRUE(client.flush(10s));  // attempted and dropped
}

TEST(ReportClient, ProxyComesFromTheEnvironment) {
  ReportEndpoint proxy;
  ScopedEnv http_proxy("HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str());
  // The lower-case and NO_PROXY variables are cleared so that the settings of the machine running
  // the test cannot redirect the request or exempt it from the proxy.
  ScopedEnv lower("http_proxy", nullptr);
  ScopedEnv no_proxy("NO_PROXY", nullptr);
  ScopedEnv no_proxy_lower("no_proxy", nullptr);
  std::string error;
  // The .invalid domain is reserved and does not resolve, so the report can arrive only through
  // the proxy. A proxied plain HTTP request names the absolute URL, hence the full target below.
  auto options = client_options("http://key@reports.invalid/5", &error);
  ASSERT_TRUE(options) << error;
  Client client(std::move(*options));
  client.capture_event({{"message", "via proxy"}});
  const auto requests = proxy.wait_for(1, 5s);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://reports.invalid/api/5/envelope/");
}

TEST(ReportingSetup, DsnSourcesAndEnvironment) {
  std::string error;
  {
    ScopedEnv dsn("SENTRY_DSN", nullptr);
    // A malformed DSN passed in directly is an error, whereas the same kind of text in SENTRY_DSN
    // merely leaves reporting disabled, as the loop below shows.
    EXPECT_FALSE(init_crash_reporting_with("not-a-dsn", &error));
    EXPECT_EQ(error, "invalid value for DSN");
  }
  // Unset, empty and malformed. The cast gives the three values one type; a bare nullptr would
  // keep the list's element type from being deduced.
  for (const char* from_env : {static_cast<const char*>(nullptr), "", "garbage"}) {
    ScopedEnv dsn("SENTRY_DSN", from_env);
    error.clear();
    auto guard = init_crash_reporting_with("", &error);
    ASSERT_TRUE(guard) << error;
    EXPECT_FALSE(guard->enabled());
    EXPECT_EQ(current_client(), nullptr);
    EXPECT_FALSE(start_crash_dump_capture(nullptr));  // nothing to report to: no companion
    add_breadcrumb({{"message", "ignored"}});
    EXPECT_EQ(capture_event({{"message", "ignored"}}), "");
  }
  {
    ScopedEnv dsn("SENTRY_DSN", "http://k@127.0.0.1:1/3");
    ScopedEnv environment("SENTRY_ENVIRONMENT", "staging");
    // An empty argument falls back to SENTRY_DSN. The values below that no variable sets are the
    // defaults.
    auto options = client_options("", &error);
    ASSERT_TRUE(options);
    ASSERT_TRUE(options->dsn);
    EXPECT_EQ(options->dsn->project_id, "3");
    EXPECT_EQ(options->environment, "staging");
    EXPECT_EQ(options->release, "app@1.0.8");
    EXPECT_EQ(options->sample_rate, 1.0);
    EXPECT_EQ(options->traces_sample_rate, 0.0);
    EXPECT_FALSE(options->send_default_pii);
    EXPECT_EQ(options->max_breadcrumbs, 100u);
    EXPECT_EQ(options->shutdown_timeout, 2s);
  }
  {
    ScopedEnv dsn("SENTRY_DSN", "http://k@127.0.0.1:1/3");
    auto options = client_options("http://build@127.0.0.1:1/9", &error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->dsn->project_id, "9");  // the build's value wins
  }
}

// Runs a command's handler as the page would. nullopt means an unknown name or no answer before
// the handler returned; the callback writes to a local, so a later answer would have nowhere to
// go.
std::optional<channel::IpcResponse> call(const channel::CommandTable& table,
                                         const std::string& name, nlohmann::json args,
                                         std::string body = {}) {
  const auto* op = table.find(name);
  if (!op) return std::nullopt;
  channel::IpcRequest request{name, std::move(args), {body.begin(), body.end()}, !body.empty()};
  std::optional<channel::IpcResponse> answer;
  op->handler(request, [&](channel::IpcResponse r) { answer = std::move(r); });
  return answer;
}

TEST(ReportingSetup, PageReportsShareTheNativeSessionReleaseAndFilter) {
  ReportEndpoint server;
  ScopedEnv dsn("SENTRY_DSN", server.dsn().c_str());
  ScopedEnv environment("SENTRY_ENVIRONMENT", nullptr);
  channel::CommandTable table;
  register_sentry_service(table);
  std::string error;
  {
    // The guard lives in this inner block so that its destructor has ended the session and flushed
    // before the requests are read.
    auto guard = init_crash_reporting_with("", &error);
    ASSERT_TRUE(guard && guard->enabled()) << error;

    auto answer = call(table, "plugin:sentry|breadcrumb",
                       {{"breadcrumb", {{"category", "navigation"}, {"message", "to /package"}}}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, channel::IpcResponse::Kind::Json);
    EXPECT_TRUE(answer->value.is_null());

    // An envelope header line, then a header line and a payload line for each item. The event
    // lacks a release, which has to be filled in, and the session item is the page's own, which
    // has to be dropped.
    const std::string envelope =
        "{\"event_id\":\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"}\n"
        "{\"type\":\"event\"}\n{\"message\":\"no release\",\"server_name\":\"laptop\","
        "\"platform\":\"javascript\"}\n"
        "{\"type\":\"session\"}\n{\"sid\":\"page-session\"}\n";
    answer = call(table, "plugin:sentry|envelope", {{"envelope", envelope}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->value.is_null());
    // The same report kind as raw bytes, with its own release.
    answer = call(table, "plugin:sentry|envelope", nlohmann::json::object(),
                  "{}\n{\"type\":\"event\"}\n{\"message\":\"own release\",\"release\":\"page@9\","
                  "\"server_name\":\"laptop\"}\n");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->value.is_null());

    // Text that is no envelope, a value of the wrong type, a breadcrumb that is no object, and
    // missing arguments: each gets an error answer and adds no event.
    for (auto [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"plugin:sentry|envelope", {{"envelope", "garbage"}}},
             {"plugin:sentry|envelope", {{"envelope", 5}}},
             {"plugin:sentry|breadcrumb", {{"breadcrumb", "text"}}},
             {"plugin:sentry|breadcrumb", nlohmann::json::object()}}) {
      answer = call(table, name, args);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->kind, channel::IpcResponse::Kind::Error) << name << args.dump();
    }
  }  // the guard ends the session and flushes

  // Four requests match the two events and the two session updates checked below.
  const auto items = items_of(server.wait_for(4, 5s));
  const auto events = of_type(items, "event");
  ASSERT_EQ(events.size(), 2u);
  // The event's payload carried no id; this one comes from the envelope header.
  EXPECT_EQ(events[0]["event_id"], "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(events[0]["release"], "app@1.0.8");
  EXPECT_EQ(events[0]["environment"], "production");
  EXPECT_EQ(events[0]["platform"], "javascript");
  EXPECT_EQ(events[0]["breadcrumbs"]["values"][0]["message"], "to /package");
  EXPECT_EQ(events[1]["release"], "page@9");
  for (const auto& event : events) EXPECT_FALSE(event.contains("server_name"));

  // One native session: started at set-up, ended at exit; the page's own never leaves.
  const auto sessions = of_type(items, "session");
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["status"], "ok");
  EXPECT_EQ(sessions[0]["init"], true);
  EXPECT_EQ(sessions[1]["status"], "exited");
  EXPECT_EQ(sessions[1]["sid"], sessions[0]["sid"]);
  // The two page events count as errors of the native session; the refused calls do not.
  EXPECT_EQ(sessions[1]["errors"], 2);
  EXPECT_EQ(sessions[0]["attrs"]["release"], "app@1.0.8");
  EXPECT_EQ(current_client(), nullptr);
}

}  // namespace
}  // namespace stowmark::crash
