// The path policy for calls from the page: destinations and deletions only inside the
// projects folder, sources there or granted by an open dialog, archives only where the save
// dialog pointed.
#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "commands/path_policy.h"
#include "shell/path_grants.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::TempDir;
using archive_test::write_file;

class PathPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::path_grants().clear();
    fs::create_directories(projects() / "p1" / "out");
  }
  void TearDown() override { shell::path_grants().clear(); }
  fs::path data() const { return dir_ / "data"; }
  fs::path projects() const { return data() / "Projects"; }

  // Runs `check`, expecting a refusal line on standard error exactly when it refuses.
  template <typename Check>
  bool checked(Check check) {
    testing::internal::CaptureStderr();
    const bool allowed = check();
    const std::string err = testing::internal::GetCapturedStderr();
    if (allowed) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_TRUE(err.starts_with("Refused: ")) << err;
      EXPECT_EQ(err.back(), '\n');
    }
    return allowed;
  }

  TempDir dir_;
};

TEST_F(PathPolicyTest, DestinationsMustLieInsideProjects) {
  auto may_write = [&](const fs::path& p) {
    return checked([&] { return page_may_write_into(data(), p); });
  };
  EXPECT_TRUE(may_write(projects() / "p1" / "out" / "Content"));
  EXPECT_TRUE(may_write(projects() / "p1" / "out" / "Content" / ""));
  EXPECT_TRUE(may_write(projects() / "p2"));  // need not exist
  EXPECT_FALSE(may_write(projects()));
  EXPECT_FALSE(may_write(projects() / ""));
  EXPECT_FALSE(may_write(data()));
  EXPECT_FALSE(may_write(data() / "Sessions"));
  EXPECT_FALSE(may_write(projects() / ".." / "Sessions"));
  EXPECT_FALSE(may_write(projects() / "p1" / ".." / ".." / "settings.json"));
  EXPECT_FALSE(may_write(dir_ / "elsewhere"));
  EXPECT_FALSE(may_write("/etc"));
  EXPECT_FALSE(may_write("Projects/p1"));  // relative
  EXPECT_FALSE(may_write(""));
  EXPECT_FALSE(checked([&] { return page_may_write_into("", projects() / "p1"); }));
  EXPECT_FALSE(may_write(data() / "ProjectsX" / "p1"));
}

TEST_F(PathPolicyTest, SymbolicLinksCannotLeadOutOfProjects) {
  fs::create_directories(dir_ / "outside");
  fs::create_directory_symlink(dir_ / "outside", projects() / "p1" / "escape");
  EXPECT_FALSE(
      checked([&] { return page_may_write_into(data(), projects() / "p1" / "escape" / "x"); }));
  EXPECT_FALSE(checked([&] { return page_may_read_source(data(), projects() / "p1" / "escape"); }));
}

TEST_F(PathPolicyTest, DeletionOnlyOfFilesInsideProjects) {
  write_file(projects() / "p1" / "out" / "pack.zip", "zip");
  write_file(dir_ / "outside.zip", "zip");
  fs::create_symlink(dir_ / "outside.zip", projects() / "p1" / "link.zip");
  auto may_delete = [&](const fs::path& p) {
    return checked([&] { return page_may_delete(data(), p); });
  };
  EXPECT_TRUE(may_delete(projects() / "p1" / "out" / "pack.zip"));
  EXPECT_TRUE(may_delete(projects() / "p1" / "out" / "missing.zip"));
  EXPECT_FALSE(may_delete(projects() / "p1" / "out"));  // a folder
  EXPECT_FALSE(may_delete(projects()));
  EXPECT_FALSE(may_delete(dir_ / "outside.zip"));
  EXPECT_FALSE(may_delete(projects() / "p1" / "link.zip"));  // leads outside
  EXPECT_FALSE(may_delete("pack.zip"));
}

TEST_F(PathPolicyTest, SourcesInsideProjectsOrChosenInADialog) {
  write_file(dir_ / "chosen" / "world.mcworld", "zip");
  write_file(dir_ / "chosen-folder" / "pack" / "manifest.json", "{}");
  write_file(dir_ / "other.mcworld", "zip");
  auto may_read = [&](const fs::path& p) {
    return checked([&] { return page_may_read_source(data(), p); });
  };
  EXPECT_TRUE(may_read(projects() / "p1" / "out" / "pack.zip"));
  EXPECT_FALSE(may_read(dir_ / "chosen" / "world.mcworld"));
  EXPECT_FALSE(may_read(dir_ / "chosen-folder" / "pack"));

  shell::path_grants().grant_read(dir_ / "chosen" / "world.mcworld");
  shell::path_grants().grant_read(dir_ / "chosen-folder");
  EXPECT_TRUE(may_read(dir_ / "chosen" / "world.mcworld"));
  EXPECT_TRUE(may_read(dir_ / "chosen-folder" / "pack"));
  EXPECT_TRUE(may_read(dir_ / "chosen-folder"));
  EXPECT_FALSE(may_read(dir_ / "chosen"));  // only the chosen file in that folder
  EXPECT_FALSE(may_read(dir_ / "other.mcworld"));
  EXPECT_FALSE(may_read(dir_ / "chosen-folder" / ".." / "other.mcworld"));
  EXPECT_FALSE(may_read("/etc/passwd"));
  EXPECT_FALSE(may_read("relative/path"));
}

TEST_F(PathPolicyTest, ArchivesOnlyWhereTheSaveDialogPointed) {
  const fs::path chosen = dir_ / "Downloads" / "My Pack.zip";
  auto may_write = [&](const fs::path& p) {
    return checked([&] { return page_may_write_archive(p); });
  };
  EXPECT_FALSE(may_write(chosen));
  shell::path_grants().grant_save_target(chosen);
  EXPECT_TRUE(may_write(chosen));
  EXPECT_TRUE(may_write(dir_ / "Downloads" / "x" / ".." / "My Pack.zip"));
  EXPECT_FALSE(may_write(dir_ / "Downloads" / "Other.zip"));
  EXPECT_FALSE(may_write(dir_ / "Downloads"));
  EXPECT_FALSE(may_write("My Pack.zip"));
}

}  // namespace
}  // namespace stowmark::commands
