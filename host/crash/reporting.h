// The process-wide report client: set up first thing at start, shared by every thread, the
// page's bridge and the crash-dump capture. Uncaught exceptions and std::terminate in any
// thread are reported before the process dies.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "crash/client.h"

namespace stowmark::channel {
class CommandTable;
}

namespace stowmark::crash {

// Keeps reporting alive; at destruction ends the release-health session and waits at most
// the shutdown time (2 s) for queued reports. A guard for disabled reporting does nothing.
class CrashReportingGuard {
 public:
  explicit CrashReportingGuard(std::shared_ptr<Client> client);
  ~CrashReportingGuard();
  CrashReportingGuard(CrashReportingGuard&& other) noexcept;
  CrashReportingGuard& operator=(CrashReportingGuard&&) = delete;
  CrashReportingGuard(const CrashReportingGuard&) = delete;

  bool enabled() const { return client_ && client_->enabled(); }

 private:
  std::shared_ptr<Client> client_;
};

// Builds the client from the build's DSN and the environment, installs it for the process,
// starts the session and the capture of uncaught exceptions. nullopt with
// "invalid value for DSN" when the build's DSN is set but unusable: start-up must stop.
std::optional<CrashReportingGuard> init_crash_reporting(std::string* error);
// Same with an explicit build DSN (tests).
std::optional<CrashReportingGuard> init_crash_reporting_with(std::string_view build_dsn,
                                                             std::string* error);

// The installed client, null before init and after the guard is gone.
std::shared_ptr<Client> current_client();

// For host code: both do nothing while reporting is disabled.
void add_breadcrumb(const nlohmann::json& breadcrumb);
std::string capture_event(nlohmann::json event);

// "plugin:sentry|envelope" and "plugin:sentry|breadcrumb", the page's path to the client.
void register_sentry_service(channel::CommandTable& table);

}  // namespace stowmark::crash
