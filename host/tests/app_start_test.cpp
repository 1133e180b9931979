// The application's own start-up, run as a separate process without a display: it gets as
// far as opening the window, which fails, so each run ends by itself right after the parts
// under test (crash capture, the host log) have run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace stowmark {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

struct AppRun {
  int status = -1;  // as waitpid reports it
  std::string out;
  std::string err;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Runs `exe` with the data folder under `data_home`, no display and no crash reporting
// endpoint, plus `extra` environment entries.
AppRun run_app(const std::string& exe, const TempDir& data_home,
               const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("STOWMARK_") || entry.starts_with("SENTRY_") ||
        entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("XDG_DATA_HOME=")) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + data_home.path().string());
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const fs::path out = data_home / "stdout.txt";
  const fs::path err = data_home / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = exe;
  char* argv[] = {program.data(), nullptr};
  // A deliberate crash should not leave a core file behind.
  rlimit saved{};
  getrlimit(RLIMIT_CORE, &saved);
  rlimit no_core = saved;
  no_core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &no_core);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
  setrlimit(RLIMIT_CORE, &saved);
  posix_spawn_file_actions_destroy(&actions);
  AppRun run;
  if (spawned != 0) return run;
  waitpid(pid, &run.status, 0);
  run.out = read_text(out);
  run.err = read_text(err);
  return run;
}

const fs::path kDataFolder = "StowmarkByLarkspan";

TEST(AppStart, OnlyTheTestAppObeysTheDeliberateCrash) {
  TempDir test_app_home;
  const AppRun test_app = run_app(STOWMARK_TEST_APP, test_app_home, {"STOWMARK_TEST_CRASH=segv"});
  ASSERT_TRUE(WIFSIGNALED(test_app.status)) << test_app.status << "\n" << test_app.err;
  EXPECT_EQ(WTERMSIG(test_app.status), SIGSEGV);

  TempDir app_home;
  const AppRun app = run_app(STOWMARK_EXECUTABLE, app_home, {"STOWMARK_TEST_CRASH=segv"});
  ASSERT_TRUE(WIFEXITED(app.status)) << app.status << "\n" << app.err;
  // It went on past crash capture: the host log, opened next, has its file.
  EXPECT_FALSE(fs::is_empty(app_home / kDataFolder / "logs")) << app.out << app.err;
}

// Root writes into read-only folders, so a file stands where the logs folder belongs.
TEST(AppStart, StartsWithoutItsLogFileAndSaysWhyOnStandardOutput) {
  TempDir home;
  fs::create_directories(home / kDataFolder);
  std::ofstream(home / kDataFolder / "logs") << "not a folder";
  const AppRun app = run_app(STOWMARK_EXECUTABLE, home);
  ASSERT_TRUE(WIFEXITED(app.status)) << app.status << "\n" << app.err;
  EXPECT_NE(WEXITSTATUS(app.status), 101) << app.err;
  EXPECT_EQ(app.err.find("panicked"), std::string::npos) << app.err;
  EXPECT_NE(app.out.find("cannot create the log folder"), std::string::npos) << app.out;
  const auto said = app.out.find("logging to standard output only");
  EXPECT_NE(said, std::string::npos) << app.out;
  EXPECT_EQ(said, app.out.rfind("logging to standard output only")) << "said once: " << app.out;
  // It got as far as the window, which this test gives no display to open.
  EXPECT_NE(app.err.find("cannot open display"), std::string::npos) << app.err;
}

}  // namespace
}  // namespace stowmark
