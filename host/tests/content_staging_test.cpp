// The content staged while the import dialog is open: which name prefixes a staged tree serves,
// a served extraction or copy giving what the plain one gives, every case that must not be
// served, and the staged trees that are replaced, discarded or left by an earlier run.
#include "commands/content_staging.h"

#include <gtest/gtest.h>

#include <thread>

#include "archive/copy.h"
#include "archive/extract.h"
#include "archive_test_support.h"

namespace stowmark::commands {
namespace {

namespace fs = std::filesystem;
using archive_test::build_zip;
using archive_test::RawEntry;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;

TEST(StagedFolderServing, NamesAgainstPrefixes) {
  using Names = std::vector<std::string_view>;
  const Names top{"top/", "top/manifest.json", "top/db/CURRENT", "../evil", "/abs"};
  struct Case {
    const char* what;
    Names names;
    std::optional<std::string> prefix;
    std::optional<std::string> served;
  };
  const std::vector<Case> cases{
      {"no prefix: the whole tree", top, std::nullopt, ""},
      {"an empty prefix", top, "", ""},
      {"a prefix no name starts with", {"manifest.json", "db/CURRENT"}, "Content/world/", ""},
      {"every written name below the prefix", top, "top/", "top"},
      {"a deeper prefix", {"a/b/x", "a/b/y/z"}, "a/b/", "a/b"},
      {"a name left beside the prefix", {"top/x", "other/y"}, "top/", std::nullopt},
      {"a prefix that is not a folder", {"top/x", "topx"}, "top", std::nullopt},
      {"a prefix that climbs", {"../x"}, "../", std::nullopt},
      {"a prefix with an empty component", {"a//x"}, "a//", std::nullopt},
      {"a name refused only once cut", {"top/x", "top//abs"}, "top/", std::nullopt},
      {"the same, with a backslash", {"top/x", "top/\\abs"}, "top/", std::nullopt},
      {"a name refused both ways", {"top/x", "top/../y"}, "top/", "top"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(staged_folder_serving(c.names, c.prefix), c.served) << c.what;
  }
}

class ContentStagingTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir_ / "staging"; }
  fs::path archive() const { return dir_ / "world.mcworld"; }
  fs::path folder() const { return dir_ / "source"; }

  void write_archive(const std::string& extra = "") {
    write_file(archive(), build_zip({
                              {.name = "top/"},
                              {.name = "top/manifest.json", .data = "{\"a\":1}"},
                              {.name = "top/db/000001.ldb", .data = std::string(100000, 'x')},
                              {.name = "top/texts/en_US.lang",
                               .data = "k=v" + extra,
                               .method = archive_test::kStored},
                              {.name = "__MACOSX/top/._manifest.json", .data = "litter"},
                          }));
  }

  // What the plain extraction of the archive writes with `options`.
  std::map<std::string, std::string> extracted(const archive::ExtractOptions& options) {
    const fs::path plain = dir_ / "plain";
    fs::remove_all(plain);
    EXPECT_TRUE(archive::extract_archive(archive(), plain, options, {}));
    return snapshot(plain);
  }

  bool staged_trees_left() const { return fs::exists(root()) && !fs::is_empty(root()); }

  TempDir dir_;
  ContentStaging staging_{dir_ / "staging"};
};

TEST_F(ContentStagingTest, AServedExtractionWritesWhatThePlainOneWrites) {
  write_archive();
  ASSERT_TRUE(staging_.stage(archive(), false, 2));
  archive::ExtractOptions options;
  options.path_to_replace = "top/";
  std::vector<std::pair<uint64_t, uint64_t>> reports;
  const auto record = [&](uint64_t done, uint64_t total) { reports.emplace_back(done, total); };
  const fs::path out = dir_ / "Projects" / "p" / "out";
  EXPECT_EQ(staging_.serve_extraction(archive(), out, options, record), std::optional<bool>(true));
  EXPECT_EQ(snapshot(out), extracted(options));
  EXPECT_TRUE(snapshot(out).count("db/000001.ldb"));
  EXPECT_FALSE(staged_trees_left());
  // The staged job had ended: its last report reaches the request at once.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().first, reports.back().second);
  // Taken: a second request runs as usual.
  EXPECT_EQ(staging_.serve_extraction(archive(), dir_ / "again", options, {}), std::nullopt);
}

TEST_F(ContentStagingTest, AnEmptyDestinationIsReplacedAndAPrefixMatchingNothingServesTheWhole) {
  write_archive();
  ASSERT_TRUE(staging_.stage(archive(), false, 1));
  archive::ExtractOptions options;
  options.path_to_replace = "Content/world_template/";
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  EXPECT_EQ(staging_.serve_extraction(archive(), out, options, {}), std::optional<bool>(true));
  EXPECT_EQ(snapshot(out), extracted(options));
}

TEST_F(ContentStagingTest, RequestsThatAreNotServedRunAsUsualAndLeaveNoStagedTree) {
  struct Case {
    const char* what;
    std::function<void(archive::ExtractOptions&, const fs::path& out)> arrange;
  };
  const std::vector<Case> cases{
      {"the add-on variant", [](auto& o, auto&) { o.addon = true; }},
      {"keeping unchanged files", [](auto& o, auto&) { o.keep_unchanged = true; }},
      {"deleting the archive", [](auto& o, auto&) { o.delete_file = true; }},
      {"a prefix that moves some names only",
       [](auto& o, auto&) { o.path_to_replace = "top/db/"; }},
      {"a destination that holds a file",
       [](auto&, const fs::path& out) { write_file(out / "kept.txt", "mine"); }},
      {"the archive changed since", [this](auto&, auto&) { write_archive("changed"); }},
  };
  for (const Case& c : cases) {
    write_archive();
    ASSERT_TRUE(staging_.stage(archive(), false, 2)) << c.what;
    const fs::path out = dir_ / "out";
    fs::remove_all(out);
    archive::ExtractOptions options;
    c.arrange(options, out);
    const auto before = fs::exists(out) ? snapshot(out) : std::map<std::string, std::string>{};
    EXPECT_EQ(staging_.serve_extraction(archive(), out, options, {}), std::nullopt) << c.what;
    EXPECT_FALSE(staged_trees_left()) << c.what;
    if (fs::exists(out)) EXPECT_EQ(snapshot(out), before) << c.what;
  }
}

TEST_F(ContentStagingTest, ARequestForAnotherSourceLeavesTheStagedTree) {
  write_archive();
  ASSERT_TRUE(staging_.stage(archive(), false, 1));
  EXPECT_EQ(staging_.serve_extraction(dir_ / "other.zip", dir_ / "out", {}, {}), std::nullopt);
  EXPECT_EQ(staging_.serve_copy(archive(), dir_ / "out", {}, {}), std::nullopt);
  EXPECT_TRUE(staged_trees_left());
  EXPECT_EQ(staging_.serve_extraction(archive(), dir_ / "out", {}, {}), std::optional<bool>(true));
}

TEST_F(ContentStagingTest, AServedCopyWritesWhatThePlainCopyWritesUnlessTheFolderChanged) {
  write_file(folder() / "manifest.json", "{}");
  write_file(folder() / "db" / "CURRENT", "MANIFEST-1");
  write_file(folder() / ".DS_Store", "litter");
  fs::create_directories(folder() / "empty");
  ASSERT_TRUE(archive::copy_folder(folder(), dir_ / "plain", {}));

  ASSERT_TRUE(staging_.stage(folder(), true, 2));
  const fs::path out = dir_ / "out";
  EXPECT_EQ(staging_.serve_copy(folder(), out, {}, {}), std::optional<bool>(true));
  EXPECT_EQ(snapshot(out), snapshot(dir_ / "plain"));

  // Changed after it was staged: a file's content, or a file added.
  for (const auto& change :
       {std::function<void()>([&] { write_file(folder() / "db" / "CURRENT", "MANIFEST-22"); }),
        std::function<void()>([&] { write_file(folder() / "new", "n"); })}) {
    ASSERT_TRUE(staging_.stage(folder(), true, 2));
    change();
    EXPECT_EQ(staging_.serve_copy(folder(), dir_ / "out2", {}, {}), std::nullopt);
    EXPECT_FALSE(staged_trees_left());
  }
  // The add-on variant renames folders: not served.
  ASSERT_TRUE(staging_.stage(folder(), true, 2));
  archive::CopyOptions addon;
  addon.bp_folder_name = "db";
  EXPECT_EQ(staging_.serve_copy(folder(), dir_ / "out3", addon, {}), std::nullopt);
  EXPECT_FALSE(staged_trees_left());
}

TEST_F(ContentStagingTest, ARequestWaitsForTheStagingStillRunning) {
  write_archive();
  std::thread staging([this] { EXPECT_TRUE(staging_.stage(archive(), false, 1)); });
  // The job is known once its tree has been started.
  while (!staged_trees_left()) std::this_thread::yield();
  const fs::path out = dir_ / "out";
  const auto served = staging_.serve_extraction(archive(), out, {}, {});
  staging.join();
  // Taken while it ran or once it had ended, the result is the same.
  EXPECT_EQ(served, std::optional<bool>(true));
  EXPECT_EQ(snapshot(out), extracted({}));
}

TEST_F(ContentStagingTest, StagingAgainDiscardingAndSweepingRemoveTrees) {
  write_archive();
  write_file(folder() / "manifest.json", "{}");
  write_file(root() / "left-by-an-earlier-run" / "f", "x");
  ASSERT_TRUE(staging_.stage(archive(), false, 1));
  staging_.sweep();
  ASSERT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
  ASSERT_TRUE(staging_.stage(folder(), true, 1));
  ASSERT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
  // The archive's tree went with the second staging: its request runs as usual.
  EXPECT_EQ(staging_.serve_extraction(archive(), dir_ / "out", {}, {}), std::nullopt);
  staging_.discard();
  EXPECT_FALSE(staged_trees_left());
  EXPECT_EQ(staging_.serve_copy(folder(), dir_ / "out", {}, {}), std::nullopt);
}

TEST(ArchiveJobCancel, ACancelledExtractionOrCopyWritesNoFileAndFails) {
  TempDir dir;
  write_file(dir / "a.zip",
             build_zip({{.name = "x.txt", .data = "x"}, {.name = "y.txt", .data = "y"}}));
  write_file(dir / "src" / "x.txt", "x");
  const std::atomic<bool> cancelled{true};
  archive::ExtractSettings extract;
  extract.cancel = &cancelled;
  EXPECT_FALSE(archive::extract_archive(dir / "a.zip", dir / "out", {}, extract));
  EXPECT_FALSE(fs::exists(dir / "out" / "x.txt"));
  archive::CopySettings copy;
  copy.cancel = &cancelled;
  EXPECT_FALSE(archive::copy_tree(dir / "src", dir / "copy", {}, copy));
  EXPECT_FALSE(fs::exists(dir / "copy" / "x.txt"));
}

}  // namespace
}  // namespace stowmark::commands
