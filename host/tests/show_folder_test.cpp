/*
 * Checks which paths may be opened as folders and how the opener program is started. The fixture
 * builds a data folder, a neighbour outside it and a symbolic link from one to the other, so that
 * a path's spelling and its real location can disagree. The opener tests run a throwaway script
 * and the standard true and false commands to observe arguments and exit status.
 */
#include "commands/show_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace stowmark {
namespace {

using test_support::TempDir;

class OpenSomething : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data / "logs");
    std::filesystem::create_directories(data / "Projects" / "p1" / "out");
    std::filesystem::create_directories(elsewhere / "secret");
    dir.write("data/logs/today.log", "line\n");
    std::filesystem::create_directory_symlink(elsewhere / "secret", data / "escape");
  }
  // Must stay declared before the two paths below, whose initialisers use it.
  TempDir dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path elsewhere = dir / "elsewhere";
};

TEST_F(OpenSomething, AcceptsFoldersInsideTheDataFolder) {
  for (const std::string path :
       {(data / "logs").string() + "/", (data / "Projects").string() + "/",
        (data / "Projects" / "p1" / "out").string() + "/", (data / "logs").string()}) {
    EXPECT_TRUE(openable_folder(data, path)) << path;
  }
  // The result is the resolved path, not the text passed in, so it is compared with the canonical
  // form.
  EXPECT_EQ(openable_folder(data, (data / "Projects" / ".." / "logs").string() + "/"),
            std::filesystem::canonical(data / "logs"));
}

TEST_F(OpenSomething, RefusesEverythingElse) {
  // Held as std::string so that the embedded NUL survives. The last entry gives its length, 24,
  // because construction from a plain literal would stop at that NUL.
  const std::string refused[] = {
      "",
      "-x",
      "--help",
      (elsewhere / "secret").string() + "/",                 // outside the data folder
      (data / "logs" / ".." / ".." / "elsewhere").string(),  // ".." out of it
      (data / "escape").string() + "/",                      // symbolic link out of it
      (data / "missing").string() + "/",                     // no such folder
      (data / "logs" / "today.log").string(),                // a file, not a folder
      data.string() + "/",                                   // the data folder itself
      "logs/",                                               // relative
      "https://example.com/",                                // an address
      "file://" + (data / "logs").string(),
      // Judged whole it climbs out; the opener would stop at the NUL and open "logs".
      (data / "logs").string() + std::string("\0/../../elsewhere/secret", 24),
  };
  for (const std::string& path : refused) {
    EXPECT_FALSE(openable_folder(data, path)) << path;
    EXPECT_FALSE(show_folder(data, path)) << path;
  }
}

TEST(RunOpener, PassesTheTargetAsOneArgumentWithoutAShell) {
  TempDir dir;
  const auto record = dir / "args";
  const auto script = dir.write(
      "opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv("RECORD", record.c_str(), 1);
  // A shell would split this at the space, run the substitution and treat the semicolon as a
  // command separator.
  const std::string target = "/tmp/a folder/$(touch pwned); x";
  EXPECT_TRUE(run_opener({script.string(), "open"}, target));
  // The record is complete only because run_opener waits for the script to end.
  std::ifstream in(record);
  std::stringstream recorded;
  recorded << in.rdbuf();
  EXPECT_EQ(recorded.str(), "open\n" + target + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  ::unsetenv("RECORD");
}

TEST(RunOpener, FailsWhenTheOpenerFailsOrIsMissing) {
  EXPECT_FALSE(run_opener({"false"}, "/tmp"));
  EXPECT_FALSE(run_opener({"/nonexistent/opener"}, "/tmp"));
  // With no program given, the target must not be run in its place.
  EXPECT_FALSE(run_opener({}, "/tmp"));
  EXPECT_TRUE(run_opener({"true"}, "/tmp"));
}

}  // namespace
}  // namespace stowmark
