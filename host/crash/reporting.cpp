/*
 * Keeps the one client of the process behind a mutex and hands out shared pointers to it, so a
 * caller in the middle of a report keeps the client alive even if the guard removes it. Set-up
 * installs the client, starts its session and then hooks std::terminate; the guard uninstalls the
 * client before it ends the session and flushes. A terminating process skips the guard, so
 * on_terminate does its own capture, session end and flush.
 */
#include "crash/reporting.h"

#include <cxxabi.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "base/build_config.h"
#include "crash/native_context.h"

namespace stowmark::crash {
namespace {

std::mutex g_client_mutex;
std::shared_ptr<Client> g_client;
std::terminate_handler g_previous_terminate = nullptr;

std::string demangle(const char* name) {
  int status = 0;
  // The demangler returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? readable.get() : name;
}

// Reports what is about to end the process, then lets the previous handler end it (which
// aborts, so the crash-dump companion still writes a dump of the process).
[[noreturn]] void on_terminate() {
  static std::atomic<bool> reporting{false};
  // Only the first caller reports. A terminate raised while reporting finds the flag set and goes
  // straight on to the previous handler instead of recursing.
  if (!reporting.exchange(true)) {
    if (auto client = current_client()) {
      std::string type = "std::terminate";
      std::string value = "terminate called without an active exception";
      if (auto current = std::current_exception()) {
        if (const std::type_info* info = abi::__cxa_current_exception_type()) {
          type = demangle(info->name());
        }
        // Rethrowing is how the exception object becomes reachable for what(). An uncaught int has
        // no such text, so its value becomes "uncaught exception of type int".
        try {
          std::rethrow_exception(current);
        } catch (const std::exception& e) {
          value = e.what();
        } catch (...) {
          value = "uncaught exception of type " + type;
        }
      }
      nlohmann::json event = {{"level", "fatal"},
                              {"exception",
                               {{"values",
                                 {{{"type", type},
                                   {"value", value},
                                   {"mechanism", {{"type", "terminate"}, {"handled", false}}},
                                   {"stacktrace", stacktrace_json(capture_stack(1))}}}}}}};
      client->capture_event(std::move(event), {{}, /*native_images=*/true});
      client->end_session("crashed");
      client->flush(client->options().shutdown_timeout);
    }
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

CrashReportingGuard::CrashReportingGuard(std::shared_ptr<Client> client)
    : client_(std::move(client)) {}

CrashReportingGuard::CrashReportingGuard(CrashReportingGuard&& other) noexcept
    : client_(std::move(other.client_)) {}

CrashReportingGuard::~CrashReportingGuard() {
  if (!client_) return;
  {
    std::lock_guard lock(g_client_mutex);
    // A later initialisation may have installed another client, which this guard must leave in
    // place.
    if (g_client == client_) g_client.reset();
  }
  client_->end_session("exited");
  client_->flush(client_->options().shutdown_timeout);
}

std::optional<CrashReportingGuard> init_crash_reporting(std::string* error) {
  return init_crash_reporting_with(build::kSentryDsn, error);
}

std::optional<CrashReportingGuard> init_crash_reporting_with(std::string_view build_dsn,
                                                             std::string* error) {
  auto options = client_options(build_dsn, error);
  if (!options) return std::nullopt;
  auto client = std::make_shared<Client>(std::move(*options));
  // Disabled reporting is not a failure: the caller gets an empty guard, not nullopt, and nothing
  // is installed.
  if (!client->enabled()) return CrashReportingGuard(nullptr);
  {
    std::lock_guard lock(g_client_mutex);
    g_client = client;
  }
  client->start_session();
  static std::once_flag terminate_once;
  // Once per process: a second set_terminate would return on_terminate itself as the previous
  // handler, and it would then call itself without end.
  std::call_once(terminate_once, [] { g_previous_terminate = std::set_terminate(on_terminate); });
  return CrashReportingGuard(client);
}

std::shared_ptr<Client> current_client() {
  std::lock_guard lock(g_client_mutex);
  return g_client;
}

void add_breadcrumb(const nlohmann::json& breadcrumb) {
  if (auto client = current_client()) client->add_breadcrumb(breadcrumb);
}

std::string capture_event(nlohmann::json event) {
  auto client = current_client();
  return client ? client->capture_event(std::move(event), {{}, true}) : std::string();
}

}  // namespace stowmark::crash
