// The folder copy (`copy_folder_command`): renaming, exclusions and the hardened cases (path-based
// renaming as in extraction, macOS litter left out, links to folders not followed, no copy into
// itself).
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "archive/archive.h"
#include "archive/copy.h"
#include "archive/report.h"
#include "archive_test_support.h"

namespace stowmark::archive {
namespace {

namespace fs = std::filesystem;
using archive_test::read_file;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;
using Snapshot = std::map<std::string, std::string>;

// Tests the folder copy by building a small tree in a temporary folder, copying it and comparing
// the result as a map from relative path to content. Folders appear in that map with a trailing
// slash and empty content, so an extra entry fails a test just as a missing one does. The CopyTest
// fixture routes log messages into g_log for the length of each test, while other errors are read
// from captured standard error. Later tests run copies on several threads and on larger fixture
// packs.
std::mutex g_log_mutex;
std::vector<std::string> g_log;

// The log sink for these tests. It takes the lock because copies may log from more than one
// thread; the tests read g_log without it, after the copy has returned. Any level other than kWarn
// is marked "error: ".
void capture_log(archive::LogLevel level, std::string_view message) {
  std::lock_guard lock(g_log_mutex);
  g_log.push_back(std::string(level == archive::LogLevel::kWarn ? "warn: " : "error: ") +
                  std::string(message));
}

// Clears g_log before installing the sink, so each test sees only its own messages, and takes the
// sink out again afterwards. The copy helper runs src to dst with no renaming unless options are
// given.
class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    archive::set_log_sink(&capture_log);
  }
  void TearDown() override { archive::set_log_sink(nullptr); }
  fs::path src() const { return dir_ / "src"; }
  fs::path dst() const { return dir_ / "dst"; }
  bool copy(const CopyOptions& options = {}) { return copy_folder(src(), dst(), options); }
  TempDir dir_;
};

TEST_F(CopyTest, CopiesTheTree) {
  write_file(src() / "manifest.json", "{}");
  write_file(src() / "texts" / "en_US.lang", "a=b");
  // A folder without files must be copied too, not just created on the way to a file.
  fs::create_directories(src() / "empty");
  ASSERT_TRUE(copy());
  EXPECT_EQ(snapshot(dst()), snapshot(src()));
}

TEST_F(CopyTest, TheDocumentedEdgeCases) {
  write_file(src() / "scripts" / "main.ts", "ts");
  write_file(src() / "scripts" / "main.js", "js");
  write_file(src() / "scripts" / "types.d.ts", "d.ts");
  write_file(src() / "nested.zip", "zip");
  write_file(src() / "x" / "nested.rar", "rar");
  write_file(src() / "node_modules" / "m.js", "m");
  write_file(src() / "x" / "build" / "b.js", "b");
  write_file(src() / "x" / "y" / "target" / "t.bin", "t");
  // The rule for "build" concerns folders: this file stays, while the folder x/build is dropped
  // with its content.
  write_file(src() / "build", "a file named build");
  write_file(src() / "README.md", "readme");
  write_file(src() / "w" / "level.dat_old", "old");
  write_file(src() / "w" / "world_behavior_pack_history.json", "h");
  write_file(src() / "w" / "world_resource_pack_history.json", "h");
  write_file(src() / "w" / ".mcattributes", "a");
  write_file(src() / "w" / "level.dat", "level");
  ASSERT_TRUE(copy());
  // x/y held nothing but the dropped target folder, yet it is still created. TypeScript sources
  // go, types.d.ts included, while the main.js next to them stays.
  EXPECT_EQ(snapshot(dst()), (Snapshot{{"scripts/", ""},
                                       {"scripts/main.js", "js"},
                                       {"x/", ""},
                                       {"x/y/", ""},
                                       {"build", "a file named build"},
                                       {"w/", ""},
                                       {"w/level.dat", "level"}}));
}

// The macOS litter ("__MACOSX", "._*", ".DS_Store") is left out of copies too.
TEST_F(CopyTest, MacOsLitterIsLeftOut) {
  write_file(src() / "__MACOSX" / "._manifest.json", "litter");
  // Lies outside "__MACOSX", so it shows that the "._" prefix alone is enough to leave a file out.
  write_file(src() / "pack" / "._manifest.json", "litter");
  write_file(src() / "pack" / ".DS_Store", "litter");
  write_file(src() / ".DS_Store", "litter");
  write_file(src() / "pack" / "manifest.json", "{}");
  write_file(src() / "pack" / "__MACOSX", "a file of that name stays");
  ASSERT_TRUE(copy());
  EXPECT_EQ(snapshot(dst()), (Snapshot{{"pack/", ""},
                                       {"pack/manifest.json", "{}"},
                                       {"pack/__MACOSX", "a file of that name stays"}}));
}

// Renaming works on each entry's path relative to the source, as extraction does.
TEST_F(CopyTest, AddonFoldersLandWhereTheImportExpectsThem) {
  write_file(src() / "Cool BP" / "manifest.json", "bp");
  // The pack name occurs twice in this path, but behavior_packs/ is put in once, before the
  // folder, and the file name stays as it is.
  write_file(src() / "Cool BP" / "notes for Cool BP.txt", "notes");
  write_file(src() / "Cool RP" / "textures" / "a.png", "png");
  // A pack folder below the top is renamed where it stands: "Other/Cool BP/x.json" becomes
  // "Other/behavior_packs/Cool BP/x.json".
  write_file(src() / "Other" / "Cool BP" / "x.json", "x");
  write_file(src() / "readme.txt", "readme");
  ASSERT_TRUE(copy({.bp_folder_name = "Cool BP", .rp_folder_name = "Cool RP"}));
  EXPECT_EQ(snapshot(dst()), (Snapshot{{"behavior_packs/", ""},
                                       {"behavior_packs/Cool BP/", ""},
                                       {"behavior_packs/Cool BP/manifest.json", "bp"},
                                       {"behavior_packs/Cool BP/notes for Cool BP.txt", "notes"},
                                       {"resource_packs/", ""},
                                       {"resource_packs/Cool RP/", ""},
                                       {"resource_packs/Cool RP/textures/", ""},
                                       {"resource_packs/Cool RP/textures/a.png", "png"},
                                       {"Other/", ""},
                                       {"Other/behavior_packs/", ""},
                                       {"Other/behavior_packs/Cool BP/", ""},
                                       {"Other/behavior_packs/Cool BP/x.json", "x"},
                                       {"readme.txt", "readme"}}));
}

TEST_F(CopyTest, ThePrefixIsStrippedFromRelativePaths) {
  write_file(src() / "Addon" / "Cool BP" / "manifest.json", "bp");
  write_file(src() / "Addon" / "readme.txt", "readme");
  // "Addon/" is cut only from the start of a relative path, so this one keeps it. The top Addon
  // folder itself leaves no entry in the target.
  write_file(src() / "Other" / "Addon" / "x.txt", "x");
  ASSERT_TRUE(copy({.path_to_replace = "Addon/", .bp_folder_name = "Cool BP"}));
  EXPECT_EQ(snapshot(dst()), (Snapshot{{"behavior_packs/", ""},
                                       {"behavior_packs/Cool BP/", ""},
                                       {"behavior_packs/Cool BP/manifest.json", "bp"},
                                       {"readme.txt", "readme"},
                                       {"Other/", ""},
                                       {"Other/Addon/", ""},
                                       {"Other/Addon/x.txt", "x"}}));
}

// A missing source counts as a plain "no": a warning for the log sink, nothing on standard error,
// and no target folder created.
TEST_F(CopyTest, MissingSourceIsFalseWithAWarningOnlyInTheLog) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copy_folder(dir_ / "missing", dst(), {}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "warn: Source path does not exist: " + (dir_ / "missing").string());
  EXPECT_FALSE(fs::exists(dst()));
}

TEST_F(CopyTest, TargetInsideTheSourceIsRefused) {
  write_file(src() / "a.txt", "a");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copy_folder(src(), src() / "inner", {}));
  EXPECT_FALSE(copy_folder(src(), src(), {}));
  // Resolves to src/y, inside the source, although the path is written by way of "..". The closing
  // snapshot shows that none of the three refused calls created anything in the source.
  EXPECT_FALSE(copy_folder(src(), src() / "x" / ".." / "y", {}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("Error copying folder: ")) << err;
  EXPECT_EQ(snapshot(src()), (Snapshot{{"a.txt", "a"}}));
}

// Links to folders are not followed; links to files are copied as files.
TEST_F(CopyTest, SymbolicLinksToFoldersAreNotFollowed) {
  write_file(src() / "sub" / "a.txt", "a");
  write_file(dir_ / "outside.txt", "outside");
  // Points back at the source root, so following it would descend without end. The expected tree
  // has no entry for it at all.
  fs::create_directory_symlink(src(), src() / "sub" / "loop");
  fs::create_symlink(dir_ / "outside.txt", src() / "link.txt");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(copy());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(snapshot(dst()), (Snapshot{{"sub/", ""}, {"sub/a.txt", "a"}, {"link.txt", "outside"}}));
  // Reading through a link would give the same content, so the snapshot cannot tell a copied file
  // from a copied link.
  EXPECT_FALSE(fs::is_symlink(dst() / "link.txt"));
}

// One file that cannot be read fails the whole copy, and the message names it. What was copied
// before that point is left open here.
TEST_F(CopyTest, AnUnreadableFileStopsTheCopy) {
  write_file(src() / "a.txt", "a");
  archive_test::make_unreadable_file(src() / "bad.bin");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copy());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("Error copying folder: ")) << err;
  EXPECT_NE(err.find("bad.bin"), std::string::npos) << err;
}

// Two reports for one cause: the folder that cannot be created is only logged and the copy goes
// on, then a.txt has nowhere to go and ends it with an error on standard error.
TEST_F(CopyTest, FolderCreationFailuresAreLoggedAndTheFilesBelowStopTheCopy) {
  write_file(src() / "blocked" / "a.txt", "a");
  write_file(dst() / "blocked", "a file where a folder is needed");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copy());
  EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("Error copying folder: "));
  ASSERT_FALSE(g_log.empty());
  EXPECT_TRUE(g_log[0].starts_with("error: Error creating directory " +
                                   (dst() / "blocked").string() + ": "))
      << g_log[0];
}

TEST_F(CopyTest, ManyFilesOnSeveralThreadsMatchOneThread) {
  // Spreads 200 files over nine folders, with sizes from 0 to 41989 bytes and a different fill
  // byte in each. For i = 9 that is d0/f9 with 1899 bytes of value 9, so content written to the
  // wrong file would show.
  for (int i = 0; i < 200; ++i) {
    write_file(src() / ("d" + std::to_string(i % 9)) / ("f" + std::to_string(i)),
               std::string(static_cast<size_t>(i) * 211, static_cast<char>(i)));
  }
  // The thread count sits in CopySettings, which the fixture's copy helper does not pass on, so
  // this test calls copy_tree itself.
  archive::CopySettings one;
  one.threads = 1;
  ASSERT_TRUE(archive::copy_tree(src(), dir_ / "one", {}, one));
  archive::CopySettings many;
  many.threads = 4;
  uint64_t last_done = 0, last_total = 0;
  many.progress = [&](uint64_t done, uint64_t total) {
    // The count may repeat but must not go back, even though four threads finish their files in no
    // fixed order; at the end it has to equal the total.
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  };
  ASSERT_TRUE(archive::copy_tree(src(), dir_ / "many", {}, many));
  // Both results are compared with the source rather than with each other, so a mistake they share
  // cannot hide.
  EXPECT_EQ(snapshot(dir_ / "one"), snapshot(src()));
  EXPECT_EQ(snapshot(dir_ / "many"), snapshot(src()));
  EXPECT_EQ(last_done, last_total);
}

TEST_F(CopyTest, SeveralCopiesAtOnce) {
  archive_test::copy_fixture("addon-folder", dir_ / "a");
  archive_test::copy_fixture("world-template-folder", dir_ / "w");
  // Each thread writes its own flag, and both are read only after the joins, so they need no lock.
  bool ok_a = false, ok_w = false;
  std::thread one([&] { ok_a = copy_folder(dir_ / "a", dir_ / "a2", {}); });
  std::thread two([&] { ok_w = copy_folder(dir_ / "w", dir_ / "w2", {}); });
  one.join();
  two.join();
  EXPECT_TRUE(ok_a);
  EXPECT_TRUE(ok_w);
  // Only the addon is compared with its source; a world folder may hold working files that the
  // copy leaves out.
  EXPECT_EQ(snapshot(dir_ / "a2"), snapshot(dir_ / "a"));
}

// The real fixture packs laid out as an .mcaddon folder (the packs at its root): they land
// in the pack folders the import expects.
TEST_F(CopyTest, FixtureAddonFolder) {
  archive_test::copy_fixture("addon-folder/behavior_packs/aop_mobsbp", src() / "aop_mobsbp");
  archive_test::copy_fixture("addon-folder/resource_packs/aop_mobsrp", src() / "aop_mobsrp");
  ASSERT_TRUE(copy({.bp_folder_name = "aop_mobsbp", .rp_folder_name = "aop_mobsrp"}));
  // Paths in a snapshot are relative to the folder given, so a pack compares equal to its copy
  // although it now lies under behavior_packs or resource_packs.
  const auto expected_bp = snapshot(src() / "aop_mobsbp");
  const auto expected_rp = snapshot(src() / "aop_mobsrp");
  // With an empty fixture the comparison below would prove nothing.
  EXPECT_FALSE(expected_bp.empty());
  EXPECT_TRUE(snapshot(dst() / "behavior_packs" / "aop_mobsbp") == expected_bp);
  EXPECT_TRUE(snapshot(dst() / "resource_packs" / "aop_mobsrp") == expected_rp);
  // The pack must be moved to its new place, not copied to both.
  EXPECT_FALSE(fs::exists(dst() / "aop_mobsbp"));
}

// A submission folder whose content lies in a top folder: the prefix goes.
TEST_F(CopyTest, FixtureFolderWithATopFolderPrefix) {
  archive_test::copy_fixture("skin-pack-good", src() / "MyPack");
  ASSERT_TRUE(copy({.path_to_replace = "MyPack/"}));
  EXPECT_TRUE(snapshot(dst()) == snapshot(src() / "MyPack"));
}

TEST_F(CopyTest, FixtureWorldFolderLeavesOutWorkingFiles) {
  archive_test::copy_fixture("world-template-folder", src());
  ASSERT_TRUE(copy());
  auto expected = snapshot(src());
  // Takes out of the source's snapshot what the copy should skip, by file name at any depth.
  // Folder keys end in a slash, which makes their filename empty, so no folder is removed here.
  std::erase_if(expected, [](const auto& item) {
    const std::string name = fs::path(item.first).filename().string();
    return name == "level.dat_old" || name == "world_behavior_pack_history.json" ||
           name == "world_resource_pack_history.json" || name == "README.md";
  });
  EXPECT_TRUE(snapshot(dst()) == expected);
}

}  // namespace
}  // namespace stowmark::archive
