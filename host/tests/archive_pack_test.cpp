// The folder archiver (`package_pack`): layout, exclusions and the failure cases the archiver
// guards against (archives replaced whole, never archived into themselves, links to folders not
// followed).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <thread>

#include "archive/archive.h"
#include "archive/names.h"
#include "archive/pack.h"
#include "archive_test_support.h"
#include "support/tools.h"

namespace stowmark::archive {
namespace {

namespace fs = std::filesystem;
using archive_test::parse_zip;
using archive_test::read_file;
using archive_test::read_zip_entries;
using archive_test::TempDir;
using archive_test::write_file;

// Keeps only the keys, so a test can compare the complete set of names: an entry too many fails
// just as a missing one does. Order and repeated names are lost here; tests that care about order
// go through parse_zip().
std::set<std::string> names_of(const std::map<std::string, std::string>& entries) {
  std::set<std::string> names;
  for (const auto& [name, data] : entries) names.insert(name);
  return names;
}

std::vector<std::string> temp_files_in(const fs::path& dir) {
  std::vector<std::string> found;
  for (auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// Gives each test its own temporary folder, with the source tree in `src` and the archive beside
// it, so by default the target lies outside the tree being packed. The fixture creates neither of
// them; write_file() makes `src` along with the first file.
class PackTest : public ::testing::Test {
 protected:
  fs::path src() const { return dir_ / "src"; }
  fs::path out() const { return dir_ / "out.zip"; }
  bool pack(const std::vector<std::string>& folders = {},
            const std::vector<std::string>& files = {}) {
    return zip_folders(src(), out(), folders, files);
  }
  TempDir dir_;
};

TEST_F(PackTest, EntriesNamesModesMethodsAndOneTimeStamp) {
  write_file(src() / "manifest.json", "{}");
  write_file(src() / "texts" / "en_US.lang", "pack.name=Test");
  write_file(src() / "texts" / "deep" / "x.bin", std::string(70000, '\x01'));
  fs::create_directories(src() / "empty");
  // The clock is read on both sides of the call, so the stamp must fall between the two even when
  // the run crosses a second.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(pack());
  const std::time_t after = std::time(nullptr);

  const auto entries = read_zip_entries(out());
  EXPECT_EQ(names_of(entries),
            (std::set<std::string>{"manifest.json", "texts/", "texts/en_US.lang", "texts/deep/",
                                   "texts/deep/x.bin", "empty/"}));
  EXPECT_EQ(entries.at("texts/deep/x.bin"), std::string(70000, '\x01'));
  EXPECT_EQ(entries.at("texts/en_US.lang"), "pack.name=Test");

  const auto parsed = parse_zip(read_file(out()));
  EXPECT_FALSE(parsed.zip64_end);
  std::set<std::pair<uint16_t, uint16_t>> stamps;
  for (const auto& entry : parsed.entries) {
    const bool folder = entry.name.back() == '/';
    // ZIP method 0 is stored and 8 is deflate. Files are expected deflated whatever their size,
    // here down to the two bytes of manifest.json.
    EXPECT_EQ(entry.method, folder ? 0 : 8) << entry.name;
    // The upper 16 bits hold the Unix mode, file type included: 040755 is a folder and 0100644 a
    // regular file.
    EXPECT_EQ(entry.external_attributes >> 16, folder ? 040755u : 0100644u) << entry.name;
    EXPECT_FALSE(entry.zip64_extra);
    EXPECT_NE(entry.name.front(), '/');
    EXPECT_EQ(entry.name.find('\\'), std::string::npos);
    stamps.insert({entry.dos_date, entry.dos_time});
  }
  ASSERT_EQ(stamps.size(), 1u) << "one time stamp for the whole archive";
  std::set<std::pair<uint16_t, uint16_t>> expected;
  // DOS times count in steps of two seconds, so neighbouring values of `t` can give the same pair.
  // The set takes such repeats.
  for (std::time_t t = before; t <= after; ++t) {
    const auto stamp = archive::dos_date_time_utc(t);
    expected.insert({stamp.date, stamp.time});
  }
  EXPECT_EQ(expected.count(*stamps.begin()), 1u) << "the current time in UTC";
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + out().string() + "'"), 0);
}

TEST_F(PackTest, FoldersComeBeforeTheirContentDepthFirst) {
  for (const char* path : {"a/1.txt", "a/b/2.txt", "a/b/c/3.txt", "d/4.txt", "5.txt"}) {
    write_file(src() / path, path);
  }
  ASSERT_TRUE(pack());
  const auto parsed = parse_zip(read_file(out()));
  std::set<std::string> seen;
  std::string open_folder;
  for (const auto& entry : parsed.entries) {
    // Starting at size - 2 skips a folder's own closing slash. For "a/b/" the search begins at
    // index 2 and finds the slash at 1, so the parent looked up is "a/". For "5.txt" there is no
    // slash and nothing to look up.
    const auto slash = entry.name.find_last_of('/', entry.name.size() - 2);
    if (slash != std::string::npos) {
      EXPECT_TRUE(seen.count(entry.name.substr(0, slash + 1))) << entry.name;
    }
    seen.insert(entry.name);
  }
  // Depth first: once a folder's subtree is left it never comes back.
  std::vector<std::string> order;
  for (const auto& entry : parsed.entries) order.push_back(entry.name);
  // For each folder, `end` moves past the unbroken run of names below it, and no later name may
  // share its prefix. The order "a/", "a/1.txt", "d/", "a/b/" would fail: the run of "a/" ends at
  // "d/", and "a/b/" comes back after it.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i].back() != '/') continue;
    size_t end = i + 1;
    while (end < order.size() && order[end].starts_with(order[i])) ++end;
    for (size_t k = end; k < order.size(); ++k) {
      EXPECT_FALSE(order[k].starts_with(order[i])) << order[k] << " after leaving " << order[i];
    }
  }
}

// Names are matched whole, at the top and further down: "README.md.txt" and "x/target.json" stay.
// `build` counts only as a folder, so the file "x/build" stays while "x/y/build/" goes with its
// content.
TEST_F(PackTest, FixedExclusionsAtEveryDepth) {
  for (const char* path :
       {"README.md", "x/README.md", "level.dat_old", "w/level.dat_old", ".mcattributes",
        "w/world_behavior_pack_history.json", "w/world_resource_pack_history.json",
        "node_modules/m.js", "x/target/t.bin", "x/y/build/b.bin", "README.md.txt", "x/build",
        "x/target.json", "keep.txt"}) {
    write_file(src() / path, "x");
  }
  fs::create_directories(src() / "folder" / "README.md");
  write_file(src() / "folder" / "README.md" / "inside.txt", "x");
  ASSERT_TRUE(pack());
  // "w/" and "x/y/" have lost all their content and still get entries: leaving out a child does
  // not take its parent away.
  EXPECT_EQ(names_of(read_zip_entries(out())),
            (std::set<std::string>{"x/", "x/y/", "w/", "folder/", "README.md.txt", "x/build",
                                   "x/target.json", "keep.txt"}));
}

// The two lists differ in reach. A name in the first leaves out folders only, so the file "w/x/db"
// stays. A name in the second leaves out files and, as "v/secret.txt/" shows, folders too. Names
// must match whole, so "secret.txt.bak" stays.
TEST_F(PackTest, NamedFoldersAndFilesAreLeftOut) {
  for (const char* path : {"db/a.ldb", "w/db/b.ldb", "w/x/db", "secret.txt", "w/secret.txt",
                           "secret.txt.bak", "keep.txt"}) {
    write_file(src() / path, "x");
  }
  write_file(src() / "v" / "secret.txt" / "inside.txt", "x");  // a folder of a listed file name
  ASSERT_TRUE(pack({"db"}, {"secret.txt"}));
  EXPECT_EQ(names_of(read_zip_entries(out())),
            (std::set<std::string>{"w/", "w/x/", "w/x/db", "v/", "secret.txt.bak", "keep.txt"}));
}

// On Linux a backslash is an ordinary character in a file name, so this is one file at the top of
// the tree. Its entry becomes "a/b.txt", and no "a/" entry is added for it.
TEST_F(PackTest, BackslashesInNamesBecomeSlashes) {
  write_file(src() / "a\\b.txt", "x");
  ASSERT_TRUE(pack());
  EXPECT_EQ(names_of(read_zip_entries(out())), (std::set<std::string>{"a/b.txt"}));
}

TEST_F(PackTest, TwoRunsGiveTheSameEntriesAndContent) {
  auto data = archive_test::copy_fixture("skin-pack-good", src());
  ASSERT_TRUE(pack());
  const auto first = read_zip_entries(out());
  const fs::path second_out = dir_ / "second.zip";
  ASSERT_TRUE(zip_folders(src(), second_out, {}, {}));
  // The maps are sorted by name and cannot show a changed order, so the loop below compares by
  // position. The archives are not compared byte for byte, because each run stamps its own current
  // time.
  EXPECT_EQ(first, read_zip_entries(second_out));
  const auto a = parse_zip(read_file(out()));
  const auto b = parse_zip(read_file(second_out));
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    EXPECT_EQ(a.entries[i].name, b.entries[i].name);
    EXPECT_EQ(a.entries[i].crc32, b.entries[i].crc32);
  }
}

// Packing nothing is a success. parse_zip() throws when there is no end record, so the result must
// be a real ZIP with zero entries and not an empty file.
TEST_F(PackTest, EmptyTreeGivesAnEmptyArchive) {
  fs::create_directories(src());
  ASSERT_TRUE(pack());
  EXPECT_TRUE(parse_zip(read_file(out())).entries.empty());
}

TEST_F(PackTest, LargeFilesAreStreamedWithTheSameResult) {
  std::string big;
  // Appends "0;", "31;", "62;" and so on until at least 300000 bytes are reached. The pieces
  // differ, so a block lost, repeated or swapped while streaming would change the result.
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 31) + ";";
  write_file(src() / "db" / "big.ldb", big);
  write_file(src() / "db" / "small.ldb", "small");
  write_file(src() / "empty.txt", "");
  archive::PackSettings settings;
  settings.whole_file_limit = 1000;  // everything but the small files goes through zlib
  ASSERT_TRUE(archive::pack_folder(src(), out(), {}, {}, settings));
  const auto entries = read_zip_entries(out());
  EXPECT_EQ(entries.at("db/big.ldb"), big);
  EXPECT_EQ(entries.at("db/small.ldb"), "small");
  EXPECT_EQ(entries.at("empty.txt"), "");
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + out().string() + "'"), 0);
}

TEST_F(PackTest, ThreadCountsAndTinyBudgetsGiveIdenticalArchives) {
  // File i goes to folder i % 7 and holds i * 997 equal letters. File 27, for example, is "d6/f27"
  // with 26919 bytes of 'b'; file 0 is empty, and file 59 is the largest with 58823 bytes.
  for (int i = 0; i < 60; ++i) {
    write_file(src() / ("d" + std::to_string(i % 7)) / ("f" + std::to_string(i)),
               std::string(static_cast<size_t>(i) * 997, static_cast<char>('a' + i % 26)));
  }
  archive::PackSettings one;
  one.threads = 1;
  ASSERT_TRUE(archive::pack_folder(src(), dir_ / "one.zip", {}, {}, one));
  archive::PackSettings many;
  many.threads = 4;
  many.memory_budget = 1;  // every file waits for the one before to be written
  ASSERT_TRUE(archive::pack_folder(src(), dir_ / "many.zip", {}, {}, many));
  const auto a = parse_zip(read_file(dir_ / "one.zip"));
  const auto b = parse_zip(read_file(dir_ / "many.zip"));
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    EXPECT_EQ(a.entries[i].name, b.entries[i].name);
    EXPECT_EQ(a.entries[i].crc32, b.entries[i].crc32);
    EXPECT_EQ(a.entries[i].compressed, b.entries[i].compressed);
  }
  EXPECT_EQ(read_zip_entries(dir_ / "one.zip"), read_zip_entries(dir_ / "many.zip"));
}

TEST_F(PackTest, ProgressReachesTheTotal) {
  write_file(src() / "a", std::string(1000, 'a'));
  write_file(src() / "b" / "c", std::string(500, 'c'));
  archive::PackSettings settings;
  uint64_t last_done = 0, last_total = 0;
  // The total counts file bytes before compression: 1000 + 500 = 1500, and the folder "b/" adds
  // nothing. `done` may repeat a value but must not go back. If the callback were not called, both
  // variables would stay 0 and the checks below would fail.
  settings.progress = [&](uint64_t done, uint64_t total) {
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  };
  ASSERT_TRUE(archive::pack_folder(src(), out(), {}, {}, settings));
  EXPECT_EQ(last_total, 1500u);
  EXPECT_EQ(last_done, 1500u);
}

TEST_F(PackTest, ForcedZip64ArchiveIsValid) {
  archive_test::copy_fixture("skin-pack-good", src());
  archive::PackSettings settings;
  settings.force_zip64 = true;
  ASSERT_TRUE(archive::pack_folder(src(), out(), {}, {}, settings));
  EXPECT_TRUE(parse_zip(read_file(out())).zip64_end);
  // snapshot() lists folders as well as files, one item for each entry. The counts agree only as
  // long as the fixture holds no name on the fixed exclusion list.
  EXPECT_EQ(read_zip_entries(out()).size(), archive_test::snapshot(src()).size());
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + out().string() + "'"), 0);
}

// An existing archive is replaced whole, through a temporary file.
TEST_F(PackTest, AnExistingLargerArchiveIsReplacedWhole) {
  write_file(src() / "a.txt", "new content");
  write_file(out(), std::string(1 << 20, 'Z'));
  ASSERT_TRUE(pack());
  const std::string bytes = read_file(out());
  EXPECT_LT(bytes.size(), 1000u) << "no bytes of the old file are left behind the end";
  EXPECT_EQ(read_zip_entries(out()).at("a.txt"), "new content");
  EXPECT_TRUE(temp_files_in(dir_.path()).empty());
}

TEST_F(PackTest, AFailedRunLeavesTheOldArchiveAndNoTemporaryFile) {
  write_file(src() / "a.txt", "a");
  // The file can be listed and only reading its content fails. The message has to name it, and the
  // old archive must come through untouched.
  archive_test::make_unreadable_file(src() / "z" / "unreadable.bin");
  write_file(out(), "the old archive");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("unreadable.bin"), std::string::npos) << err;
  EXPECT_EQ(read_file(out()), "the old archive");
  EXPECT_TRUE(temp_files_in(dir_.path()).empty());
}

TEST_F(PackTest, AFailedRunWithoutAnOldArchiveLeavesNothing) {
  write_file(src() / "a.txt", "a");
  archive_test::make_unreadable_file(src() / "unreadable.bin");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack());
  // Ends the capture and drops the text. Google Test allows one capture per stream at a time, so
  // one left open would break the next CaptureStderr().
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(out()));
  EXPECT_TRUE(temp_files_in(dir_.path()).empty());
}

TEST_F(PackTest, DanglingLinksAndUnlistableFoldersFail) {
  write_file(src() / "a.txt", "a");
  fs::create_symlink(dir_ / "missing", src() / "dangling");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dangling"), std::string::npos);
  EXPECT_FALSE(fs::exists(out()));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(zip_folders(dir_ / "no-such-folder", out(), {}, {}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error listing folder"), std::string::npos);
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PackTest, NamesThatAreNotUtf8Fail) {
  // In UTF-8 the byte E9 opens a three-byte sequence, and the '.' after it cannot continue one, so
  // the name is invalid.
  write_file(src() / "caf\xE9.txt", "latin-1 name");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("UTF-8"), std::string::npos);
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(PackTest, TargetThatIsAFolderOrInAMissingFolder) {
  write_file(src() / "a.txt", "a");
  fs::create_directories(out());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pack());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening existing zip file\n");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory(out()));

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(zip_folders(src(), dir_ / "missing" / "out.zip", {}, {}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error creating zip file\n");
  testing::internal::GetCapturedStderr();
}

TEST_F(PackTest, ReplacingKeepsTheOldPermissionsAndASymlinkedTarget) {
  write_file(src() / "a.txt", "a");
  write_file(dir_ / "real.zip", "old");
  ::chmod((dir_ / "real.zip").c_str(), 0640);
  // Moving a new file onto out.zip itself would turn the link into a plain file, so the new
  // content has to end up in real.zip, with its mode 0640 kept.
  fs::create_symlink(dir_ / "real.zip", out());
  ASSERT_TRUE(pack());
  EXPECT_TRUE(fs::is_symlink(out()));
  EXPECT_EQ(read_zip_entries(dir_ / "real.zip").at("a.txt"), "a");
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "real.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The archive being written never lands in itself.
TEST_F(PackTest, TheArchiveIsNeverArchivedIntoItself) {
  write_file(src() / "a.txt", "a");
  const fs::path inside = src() / "out.zip";
  ASSERT_TRUE(zip_folders(src(), inside, {}, {}));
  EXPECT_EQ(names_of(read_zip_entries(inside)), (std::set<std::string>{"a.txt"}));
  // Again, now that the old archive lies in the tree.
  ASSERT_TRUE(zip_folders(src(), inside, {}, {}));
  EXPECT_EQ(names_of(read_zip_entries(inside)), (std::set<std::string>{"a.txt"}));
  // A hard link to the target is the target too.
  fs::create_hard_link(inside, src() / "link.zip");
  // "link.zip" has another name than the target, so comparing names or paths would not recognise
  // it; the two only share the same file on disk.
  ASSERT_TRUE(zip_folders(src(), inside, {}, {}));
  EXPECT_EQ(names_of(read_zip_entries(inside)), (std::set<std::string>{"a.txt"}));
}

// Links to folders are not followed; links to files are archived as files.
TEST_F(PackTest, SymbolicLinksToFoldersAreNotFollowed) {
  write_file(src() / "sub" / "a.txt", "a");
  write_file(dir_ / "outside.txt", "outside");
  // Both links lead back to `src`: "loop" by its full path, and "parent" because a relative link
  // counts from the folder it lies in, src/sub. Following either one would go round without end.
  // Leaving them out is not a failure, so the run still succeeds.
  fs::create_directory_symlink(src(), src() / "sub" / "loop");
  fs::create_directory_symlink("..", src() / "sub" / "parent");
  fs::create_symlink(dir_ / "outside.txt", src() / "file-link.txt");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(pack());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("loop"), std::string::npos) << err;
  const auto entries = read_zip_entries(out());
  EXPECT_EQ(names_of(entries), (std::set<std::string>{"sub/", "sub/a.txt", "file-link.txt"}));
  EXPECT_EQ(entries.at("file-link.txt"), "outside");
}

TEST_F(PackTest, SeveralArchivesAtOnce) {
  archive_test::copy_fixture("addon-folder", dir_ / "one");
  archive_test::copy_fixture("world-template-folder", dir_ / "two");
  // Each thread writes its own flag, and the flags are read only after both joins, so no lock is
  // needed.
  bool ok_one = false, ok_two = false;
  std::thread a([&] { ok_one = zip_folders(dir_ / "one", dir_ / "one.zip", {}, {}); });
  std::thread b([&] { ok_two = zip_folders(dir_ / "two", dir_ / "two.zip", {}, {}); });
  a.join();
  b.join();
  EXPECT_TRUE(ok_one);
  EXPECT_TRUE(ok_two);
  EXPECT_EQ(read_zip_entries(dir_ / "one.zip").size(), archive_test::snapshot(dir_ / "one").size());
}

// Round trip of the real fixture folders: pack, extract, compare (less the excluded names).
TEST_F(PackTest, FixtureFoldersRoundTrip) {
  for (const char* fixture : {"addon-folder", "world-template-folder", "skin-pack-good",
                              "skin-pack-errors", "resource-pack-flat"}) {
    SCOPED_TRACE(fixture);
    TempDir work;
    archive_test::copy_fixture(fixture, work / "src");
    ASSERT_TRUE(zip_folders(work / "src", work / "out.zip", {}, {}));
    ASSERT_TRUE(test_support::tool_installed("unzip"));
    EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + (work / "out.zip").string() + "'"), 0);
    ASSERT_TRUE(decompress_zip(work / "out.zip", work / "back", ExtractOptions{}));
    auto expected = archive_test::snapshot(work / "src");
    // Folder keys end in a slash, so filename() is empty for them and the rule is in effect asked
    // about files. For "x/README.md" the name tested is "README.md".
    std::erase_if(expected, [](const auto& item) {
      const std::string name = fs::path(item.first).filename().string();
      return archive::is_fixed_excluded_name(name);
    });
    EXPECT_EQ(archive_test::snapshot(work / "back"), expected);
  }
}

}  // namespace
}  // namespace stowmark::archive
