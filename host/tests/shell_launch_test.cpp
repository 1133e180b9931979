// One instance per data folder, the paths a start hands over, and their read grant.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "commands/path_grants.h"
#include "shell/launch.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using stowmark::channel::CommandTable;
using stowmark::channel::IpcResponse;
using stowmark::shell::application_id;
using stowmark::shell::open_arguments;

// The folder equal to the second argument gets the plain id. Two of the others end in the same
// name, so the id has to depend on the whole path, not just its last part.
TEST(ShellLaunchTest, EachDataFolderHasItsOwnValidApplicationId) {
  const fs::path home_data = "/home/u/.local/share/StowmarkByLarkspan";
  EXPECT_EQ(application_id(home_data, home_data), "com.larkspan.StowmarkByLarkspan");
  // "/./" is only another spelling of the same folder. Compared unnormalised, one folder could get
  // two ids and so two instances.
  EXPECT_EQ(application_id("/home/u/.local/share/./StowmarkByLarkspan", home_data),
            "com.larkspan.StowmarkByLarkspan");

  std::set<std::string> ids;
  for (const char* dir : {"/tmp/a/StowmarkByLarkspan", "/tmp/b/StowmarkByLarkspan", "/srv/1"}) {
    const std::string id = application_id(dir, home_data);
    EXPECT_EQ(id, application_id(dir, home_data)) << "stable for " << dir;
    // GApplication rejects an id with an element that starts with a digit, which a folder named
    // "1" would give if its name were used as it stands.
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 3u);
}

// Relative arguments resolve against the given working folder: "../packs/A.mcpack" from
// "/work/dir" becomes "/work/packs/A.mcpack". A trailing slash is kept, while empty arguments and
// a lone "-" are dropped along with the options.
TEST(ShellLaunchTest, PathArgumentsAreMadeAbsoluteAndOptionsLeftOut) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, {}},
      {{"--automation"}, {}},
      {{"world.mcworld"}, {"/work/dir/world.mcworld"}},
      {{"--automation", "../packs/A.mcpack", "/abs/B folder/", ""},
       {"/work/packs/A.mcpack", "/abs/B folder/"}},
      {{"./x/./y.mcaddon", "-"}, {"/work/dir/x/y.mcaddon"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_arguments(c.args, "/work/dir"), c.paths) << ::testing::PrintToString(c.args);
  }
}

TEST(ShellLaunchTest, HandedPathsAreReadableAndTakenOnceInOrder) {
  stowmark::test_support::TempDir tmp;
  const fs::path world = tmp.path() / "Castle.mcworld";
  const fs::path folder = tmp.path() / "Packs";
  fs::create_directories(folder);
  std::ofstream(world) << "zip";
  // The grants are shared by the whole process, so entries left by another test could spoil the
  // checks below.
  stowmark::commands::path_grants().clear();

  CommandTable table;
  stowmark::shell::register_launch_service(table);
  // The handler must reply before it returns: value() throws on an empty optional, and a later
  // reply would write to a local that is gone.
  const auto take = [&] {
    std::optional<IpcResponse> answer;
    table.find("plugin:launch|take_open_paths")
        ->handler({"plugin:launch|take_open_paths", nlohmann::json::object(), {}, false},
                  [&](IpcResponse r) { answer = std::move(r); });
    return answer.value().value;
  };
  EXPECT_EQ(take(), nlohmann::json::array());

  EXPECT_FALSE(stowmark::commands::path_grants().is_readable(world));
  stowmark::shell::hand_over_paths({world, folder});
  EXPECT_TRUE(stowmark::commands::path_grants().is_readable(world));
  // This file is never created: a folder's grant covers paths below it, whether or not they exist.
  EXPECT_TRUE(stowmark::commands::path_grants().is_readable(folder / "inner" / "pack.json"));
  EXPECT_FALSE(stowmark::commands::path_grants().is_readable(tmp.path() / "other.mcworld"));

  EXPECT_EQ(take(), (nlohmann::json{{{"path", world.string()}, {"isFolder", false}},
                                    {{"path", folder.string()}, {"isFolder", true}}}));
  // Taking the paths empties the queue, so a second call gets an empty array and nothing is opened
  // twice.
  EXPECT_EQ(take(), nlohmann::json::array());
  stowmark::commands::path_grants().clear();
}

TEST(ShellLaunchTest, ARestartedProgramWaitsForTheClosingInstance) {
  using namespace std::chrono;
  using stowmark::shell::kRestartOfVariable;
  using stowmark::shell::wait_for_restarted_instance;
  const auto timed = [](milliseconds limit) {
    const auto start = steady_clock::now();
    wait_for_restarted_instance(limit);
    return duration_cast<milliseconds>(steady_clock::now() - start);
  };

  ::unsetenv(kRestartOfVariable);
  EXPECT_LT(timed(seconds(5)), milliseconds(50));  // an ordinary start does not wait

  const pid_t closing = ::fork();
  ASSERT_GE(closing, 0);
  // The child leaves through _exit so that it does not run the rest of the tests or the parent's
  // exit handlers.
  if (closing == 0) {
    ::usleep(300 * 1000);
    ::_exit(0);
  }
  ::setenv(kRestartOfVariable, std::to_string(closing).c_str(), 1);
  const auto waited = timed(seconds(5));  // the ended child stays a zombie: that counts as gone
  EXPECT_GE(waited, milliseconds(250));
  // kill(pid, 0) still succeeds on a zombie, so a check by that alone would run to the five-second
  // limit and fail here.
  EXPECT_LT(waited, seconds(4));
  // The variable has to be gone after the wait, or programs started later would inherit it.
  EXPECT_EQ(std::getenv(kRestartOfVariable), nullptr);
  ::waitpid(closing, nullptr, 0);

  // A process that does not end is waited for only up to the limit.
  ::setenv(kRestartOfVariable, std::to_string(::getpid()).c_str(), 1);
  const auto bounded = timed(milliseconds(200));
  EXPECT_GE(bounded, milliseconds(200));
  EXPECT_LT(bounded, seconds(3));
}

}  // namespace
