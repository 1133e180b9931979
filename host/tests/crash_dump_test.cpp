#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/build_config.h"
#include "crash/crash_capture.h"
#include "crash/envelope.h"
#include "crash/reporting.h"
#include "support/tools.h"
#include "tests/support/deliberate_crash.h"
#include "tests/support/report_endpoint.h"

extern char** environ;

namespace stowmark::crash {
namespace {
namespace fs = std::filesystem;
using stowmark::test_support::ReportEndpoint;
using namespace std::chrono_literals;

// This test program doubles as the crashing application and as its crash-dump companion:
// started in one of those roles, it plays it and exits before any test runs.
const bool kPlayedARole = [] {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());
  if (is_crash_companion(argc, argv.data())) _exit(run_crash_companion(argc, argv.data()));
  if (std::getenv("STOWMARK_CRASH_SCENARIO")) {
    std::string error;
    auto guard = init_crash_reporting(&error);
    if (!guard) _exit(3);
    add_breadcrumb({{"message", "about to crash"}});
    test_support::install_deliberate_crash_hook();
    start_crash_dump_capture(nullptr);  // STOWMARK_TEST_CRASH ends the process in here
    _exit(4);
  }
  return false;
}();

std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

// Runs this program in the crashing role; returns its wait status.
int run_crashing_child(const std::string& how, const std::string& dsn) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("SENTRY_", 0) == 0 || entry.rfind("STOWMARK_", 0) == 0) continue;
    if (entry.find("_proxy=") != std::string::npos || entry.find("_PROXY=") != std::string::npos)
      continue;
    env.push_back(entry);
  }
  env.push_back("STOWMARK_CRASH_SCENARIO=1");
  env.push_back("STOWMARK_TEST_CRASH=" + how);
  env.push_back("SENTRY_DSN=" + dsn);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = self_path();
  char* argv[] = {exe.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The companion outlives the crashed parent and is handed to us; it must end by itself.
std::optional<int> reap_orphan(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) return status;
    if (pid < 0) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

struct Received {
  std::vector<nlohmann::json> events;
  std::vector<nlohmann::json> sessions;
  std::string minidump;
};

Received receive(ReportEndpoint& server, size_t envelopes) {
  Received out;
  for (const auto& request : server.wait_for(envelopes, 30s)) {
    std::string error;
    auto envelope = parse_envelope(request.body, &error);
    EXPECT_TRUE(envelope) << error;
    if (!envelope) continue;
    for (const auto& item : envelope->items) {
      if (item.type() == "event") out.events.push_back(nlohmann::json::parse(item.payload));
      if (item.type() == "session") out.sessions.push_back(nlohmann::json::parse(item.payload));
      if (item.type() == "attachment" &&
          item.header.value("attachment_type", "") == "event.minidump") {
        out.minidump = item.payload;
      }
    }
  }
  return out;
}

std::string run_and_capture(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    pclose(pipe);
  }
  return output;
}

class CrashDump : public ::testing::Test {
 protected:
  void SetUp() override {
    if (*build::kSentryDsn)
      GTEST_SKIP() << "a build DSN would take precedence over the local server";
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST_F(CrashDump, SegfaultIsDumpedByTheCompanionAndReported) {
  ReportEndpoint server;
  const int status = run_crashing_child("segv", server.dsn());
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const auto companion = reap_orphan(20s);
  ASSERT_TRUE(companion);
  EXPECT_TRUE(WIFEXITED(*companion) && WEXITSTATUS(*companion) == 0);

  // Session start from the app, the crash event with its dump, the session marked crashed.
  const auto got = receive(server, 3);
  ASSERT_EQ(got.events.size(), 1u);
  const auto& event = got.events[0];
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["release"], "app@1.0.8");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "SIGSEGV");
  EXPECT_FALSE(event.contains("server_name"));
  ASSERT_EQ(got.sessions.size(), 2u);
  EXPECT_EQ(got.sessions[1]["status"], "crashed");
  EXPECT_EQ(got.sessions[1]["sid"], got.sessions[0]["sid"]);
  ASSERT_GT(got.minidump.size(), 1000u);
  ASSERT_EQ(got.minidump.substr(0, 4), "MDMP");

  // A debugger opens the dump and unwinds the crashing thread through our code.
  const fs::path dump =
      fs::temp_directory_path() / ("stowmark-crash-" + std::to_string(getpid()) + ".dmp");
  { std::ofstream(dump, std::ios::binary) << got.minidump; }
  ASSERT_TRUE(test_support::tool_installed("lldb"));
  const std::string report =
      run_and_capture("lldb --batch -c '" + dump.string() + "' -o 'thread backtrace' 2>&1");
  fs::remove(dump);
  EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
  EXPECT_NE(report.find("test_crash_segv"), std::string::npos) << report;
  EXPECT_NE(report.find("start_crash_dump_capture"), std::string::npos) << report;
}

TEST_F(CrashDump, UncaughtExceptionInAWorkerThreadIsReportedBeforeTheAbortDump) {
  ReportEndpoint server;
  const int status = run_crashing_child("throw", server.dsn());
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  ASSERT_TRUE(reap_orphan(20s));

  const auto got = receive(server, 5);
  ASSERT_EQ(got.events.size(), 2u);
  const auto& exception = got.events[0]["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "std::runtime_error");
  EXPECT_EQ(exception["value"], "deliberate failure in a worker thread");
  EXPECT_EQ(exception["mechanism"]["handled"], false);
  EXPECT_FALSE(exception["stacktrace"]["frames"].empty());
  EXPECT_FALSE(got.events[0]["debug_meta"]["images"].empty());
  EXPECT_EQ(got.events[0]["breadcrumbs"]["values"][0]["message"], "about to crash");
  EXPECT_EQ(got.events[1]["exception"]["values"][0]["type"], "SIGABRT");
  EXPECT_EQ(got.minidump.substr(0, 4), "MDMP");
}

}  // namespace
}  // namespace stowmark::crash
