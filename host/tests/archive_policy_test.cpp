// The path policy for calls from the page: destinations and deletions only inside the
// projects folder, sources there or granted by an open dialog, archives only where the save
// dialog pointed; and the commands act on the path that was judged.
#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "commands/command_table.h"
#include "commands/path_grants.h"
#include "commands/path_policy.h"
#include "io/paths.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::build_zip;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;

// path_grants() hands out a store that outlives the fixture, so it is cleared before and after
// each test: a grant left behind would turn a refusal expected by a later test into a permission.
class PathPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commands::path_grants().clear();
    fs::create_directories(projects() / "p1" / "out");
  }
  void TearDown() override { commands::path_grants().clear(); }
  fs::path data() const { return dir_ / "data"; }
  fs::path projects() const { return data() / "Projects"; }

  // Runs `check`, expecting a refusal line on standard error exactly when it refuses.
  template <typename Check>
  bool checked(Check check) {
    testing::internal::CaptureStderr();
    const bool allowed = check().has_value();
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
    return checked([&] { return checked_destination(data(), p); });
  };
  EXPECT_TRUE(may_write(projects() / "p1" / "out" / "Content"));
  // Appending "" adds a closing slash. It makes no difference to the verdict, neither here nor for
  // the projects folder itself below.
  EXPECT_TRUE(may_write(projects() / "p1" / "out" / "Content" / ""));
  EXPECT_TRUE(may_write(projects() / "p2"));  // need not exist
  EXPECT_FALSE(may_write(projects()));
  EXPECT_FALSE(may_write(projects() / ""));
  EXPECT_FALSE(may_write(data()));
  EXPECT_FALSE(may_write(data() / "Sessions"));
  // Dot-dot parts are resolved before the path is judged. This one is data/Sessions; the next
  // climbs from p1 to Projects to data and ends at data/settings.json.
  EXPECT_FALSE(may_write(projects() / ".." / "Sessions"));
  EXPECT_FALSE(may_write(projects() / "p1" / ".." / ".." / "settings.json"));
  EXPECT_FALSE(may_write(dir_ / "elsewhere"));
  EXPECT_FALSE(may_write("/etc"));
  EXPECT_FALSE(may_write("Projects/p1"));  // relative
  EXPECT_FALSE(may_write(""));
  // Without a data folder there is no projects folder to lie in, so even p1 is refused.
  EXPECT_FALSE(checked([&] { return checked_destination("", projects() / "p1"); }));
  // "ProjectsX" begins with the same letters as "Projects" but is its sibling; a plain text prefix
  // test would let it pass.
  EXPECT_FALSE(may_write(data() / "ProjectsX" / "p1"));
}

TEST_F(PathPolicyTest, SymbolicLinksCannotLeadOutOfProjects) {
  fs::create_directories(dir_ / "outside");
  // By its text, p1/escape/x lies inside the projects folder; through the link it is outside/x.
  // The link must be resolved even though "x" does not exist.
  fs::create_directory_symlink(dir_ / "outside", projects() / "p1" / "escape");
  EXPECT_FALSE(
      checked([&] { return checked_destination(data(), projects() / "p1" / "escape" / "x"); }));
  EXPECT_FALSE(checked([&] { return checked_source(data(), projects() / "p1" / "escape"); }));
}

TEST_F(PathPolicyTest, DeletionOnlyOfFilesInsideProjects) {
  write_file(projects() / "p1" / "out" / "pack.zip", "zip");
  write_file(dir_ / "outside.zip", "zip");
  fs::create_symlink(dir_ / "outside.zip", projects() / "p1" / "link.zip");
  auto may_delete = [&](const fs::path& p) {
    return checked([&] { return checked_deletion(data(), p); });
  };
  EXPECT_TRUE(may_delete(projects() / "p1" / "out" / "pack.zip"));
  // A file that is not there may still be named for deletion.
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
    return checked([&] { return checked_source(data(), p); });
  };
  // This file is not created here: a source inside the projects folder is allowed without a grant
  // and before it exists.
  EXPECT_TRUE(may_read(projects() / "p1" / "out" / "pack.zip"));
  EXPECT_FALSE(may_read(dir_ / "chosen" / "world.mcworld"));
  EXPECT_FALSE(may_read(dir_ / "chosen-folder" / "pack"));

  // Granting a file opens that file alone, while granting a folder opens the folder and what lies
  // below it. Dot-dot parts are resolved first, so chosen-folder/../other.mcworld is just
  // other.mcworld and gains nothing from the folder's grant.
  commands::path_grants().grant_read(dir_ / "chosen" / "world.mcworld");
  commands::path_grants().grant_read(dir_ / "chosen-folder");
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
  // The Downloads folder is not created: grant and check work on the path and do not need it to
  // exist. The grant covers this one file, not its folder or its neighbours.
  const fs::path chosen = dir_ / "Downloads" / "My Pack.zip";
  auto may_write = [&](const fs::path& p) {
    return checked([&] { return checked_archive_target(p); });
  };
  EXPECT_FALSE(may_write(chosen));
  commands::path_grants().grant_save_target(chosen);
  EXPECT_TRUE(may_write(chosen));
  EXPECT_TRUE(may_write(dir_ / "Downloads" / "x" / ".." / "My Pack.zip"));
  EXPECT_FALSE(may_write(dir_ / "Downloads" / "Other.zip"));
  EXPECT_FALSE(may_write(dir_ / "Downloads"));
  EXPECT_FALSE(may_write("My Pack.zip"));
}

TEST_F(PathPolicyTest, AllowedPathsComeBackNormalised) {
  write_file(dir_ / "chosen" / "world.mcworld", "zip");
  commands::path_grants().grant_read(dir_ / "chosen");
  commands::path_grants().grant_save_target(dir_ / "Downloads" / "My Pack.zip");
  // The temporary folder may itself be reached through links, so the expected path is made
  // canonical before it is compared with a resolved result.
  const fs::path out = fs::canonical(projects() / "p1" / "out");
  // Each check returns the path to act on as an optional; a refusal holds no value and would
  // compare unequal. Here "x/.." and the closing slash are gone from the result.
  EXPECT_EQ(checked_destination(data(), projects() / "p1" / "x" / ".." / "out" / ""), out);
  EXPECT_EQ(checked_deletion(data(), projects() / "p1" / "." / "out" / "a.zip"), out / "a.zip");
  EXPECT_EQ(checked_source(data(), dir_ / "chosen" / "x" / ".." / "world.mcworld"),
            fs::canonical(dir_ / "chosen" / "world.mcworld"));
  // fs::canonical() would throw for the Downloads folder, which does not exist, so the expected
  // value comes from io::normalize_path().
  EXPECT_EQ(checked_archive_target(dir_ / "Downloads" / "x" / ".." / "My Pack.zip"),
            io::normalize_path(dir_ / "Downloads" / "My Pack.zip"));
}

// "<somewhere>\0/../<allowed>" normalises to the allowed path, while a system call given the
// string stops at the NUL and acts on "<somewhere>".
fs::path with_nul(const fs::path& somewhere, const std::string& rest) {
  // The length 1 is needed: built from "\0" alone, the string would end at that first NUL and be
  // empty.
  return fs::path(somewhere.string() + std::string("\0", 1) + rest);
}

TEST_F(PathPolicyTest, PathsHoldingANulByteAreRefused) {
  write_file(projects() / "p1" / "out" / "pack.zip", "zip");
  // With this grant in place, and p1/out/pack.zip being allowed by itself, the NUL byte is the
  // only reason left for a refusal.
  commands::path_grants().grant_save_target(dir_ / "granted.zip");
  const fs::path in_projects = with_nul(projects() / "p1" / "NEW", "/../out/pack.zip");
  EXPECT_FALSE(checked([&] { return checked_destination(data(), in_projects); }));
  EXPECT_FALSE(checked([&] { return checked_deletion(data(), in_projects); }));
  EXPECT_FALSE(checked([&] { return checked_source(data(), in_projects); }));
  EXPECT_FALSE(
      checked([&] { return checked_archive_target(with_nul(dir_ / "NEW", "/../granted.zip")); }));
  // normalize_path() answers such a path with an empty one, and the destination test above shows
  // that an empty path is refused.
  EXPECT_TRUE(io::normalize_path(in_projects).empty());
}

// Through the commands: each NUL path below would be judged as a path inside the allowed
// folders, and would make the system calls write "<dir>/outside...".
TEST_F(PathPolicyTest, CommandsWriteNothingOutsideThroughANulByte) {
  write_file(projects() / "p1" / "out" / "manifest.json", "{}");
  write_file(projects() / "p1" / "pack.zip", build_zip({{"a/b.txt", "b"}}));
  commands::path_grants().grant_save_target(dir_ / "granted.zip");
  // Taken after the files are set up and before the first command, so the comparison at the end
  // shows whatever a command added, removed or changed under the temporary folder.
  const auto before = snapshot(dir_.path());
  // Runs one command and waits for its answer. The captures keep its messages out of the test
  // output, and both must be ended before the next call starts new ones.
  const auto run = [&](const std::string& name, const nlohmann::json& args, bool trusted) {
    channel::IpcRequest request{name, args};
    request.context.app_data_dir = data();
    request.context.trusted = trusted;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto response = channel::call_and_wait(command_table(), std::move(request));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return response;
  };
  const std::string into_projects =
      with_nul(dir_ / "outside", "/../data/Projects/p1/dest").string();
  // Trusted calls, marked as command line ones in the failure text, must be refused over a NUL
  // byte just like the others.
  for (const bool trusted : {false, true}) {
    const nlohmann::json calls[][2] = {
        {"package_pack",
         {{"path", (projects() / "p1" / "out").string()},
          {"finalFilePath", with_nul(dir_ / "outside.zip", "/../granted.zip").string()}}},
        {"decompress_zip_file",
         {{"filePath", (projects() / "p1" / "pack.zip").string()},
          {"fileTargetPath", into_projects},
          {"deleteFile", false}}},
        {"decompress_addon_zip_file",
         {{"filePath", (projects() / "p1" / "pack.zip").string()},
          {"fileTargetPath", into_projects},
          {"deleteFile", false}}},
        {"copy_folder_command",
         {{"sourcePath", (projects() / "p1" / "out").string()}, {"targetPath", into_projects}}},
    };
    for (const auto& call : calls) {
      const auto response = run(call[0].get<std::string>(), call[1], trusted);
      // A refused command still answers normally: the response is of kind Json and holds false.
      ASSERT_EQ(response.kind, channel::IpcResponse::Kind::Json) << response.error;
      EXPECT_EQ(response.value, false) << call[0] << (trusted ? " (command line)" : "");
    }
  }
  EXPECT_EQ(snapshot(dir_.path()), before);
}

}  // namespace
}  // namespace stowmark::commands
