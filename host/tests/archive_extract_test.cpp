// Archive extraction (`decompress_zip_file`, `decompress_addon_zip_file`): every
// compression method, name encodings, ZIP64, litter, unsafe names, the mended faults
// (failures count, the add-on rule on whole components), and archives that would fill the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "archive/archive.h"
#include "archive/extract.h"
#include "archive_test_support.h"
#include "support/tools.h"

namespace stowmark::archive {
namespace {

namespace fs = std::filesystem;
using archive_test::build_zip;
using archive_test::RawEntry;
using archive_test::read_file;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;
using Snapshot = std::map<std::string, std::string>;

// GoogleTest builds a new fixture object for each test, so `dir_` and the paths derived from it
// are not shared between tests. The fixture itself does not create `target()`, which lets tests
// assert that a refused or empty archive leaves no output folder behind.
class ExtractTest : public ::testing::Test {
 protected:
  fs::path archive() const { return dir_ / "in.zip"; }
  fs::path target() const { return dir_ / "out"; }
  // Writes the archive at the fixed path that `extract` reads, so a test that loops can call it
  // again to replace the input. `zip64_end` is handed to the builder separately from the `zip64`
  // field of the single entries, so the two can be combined freely.
  void make(const std::vector<RawEntry>& entries, bool zip64_end = false) {
    write_file(archive(), build_zip(entries, zip64_end));
  }
  // Passes the result through unchanged, so tests can tell a failed extraction (false) from one
  // that merely skipped names (true).
  bool extract(const ExtractOptions& options = {}) {
    return decompress_zip(archive(), target(), options);
  }
  TempDir dir_;
};

// The same text goes through each method, so a mismatch in the snapshot points at one decoder. The
// empty entry covers a compressed stream that yields no bytes at all.
TEST_F(ExtractTest, EveryCompressionMethod) {
  std::string text;
  // The lines repeat after 977 numbers, which is 9660 bytes (10 lines of 8 bytes, 90 of 9, 877 of
  // 10). The text therefore holds about 20 full rounds: compressible, but large enough that a
  // decoder has to produce more than a few short blocks.
  for (int i = 0; text.size() < 200000; ++i) text += "entry " + std::to_string(i % 977) + "\n";
  make({{"stored.txt", text, archive_test::kStored},
        {"deflate.txt", text, archive_test::kDeflate},
        {"bzip2.txt", text, archive_test::kBzip2},
        {"lzma.txt", text, archive_test::kLzma},
        {"xz.txt", text, archive_test::kXz},
        {"zstd.txt", text, archive_test::kZstd},
        {"empty.txt", "", archive_test::kDeflate}});
  ASSERT_TRUE(extract());
  EXPECT_EQ(snapshot(target()), (Snapshot{{"stored.txt", text},
                                          {"deflate.txt", text},
                                          {"bzip2.txt", text},
                                          {"lzma.txt", text},
                                          {"xz.txt", text},
                                          {"zstd.txt", text},
                                          {"empty.txt", ""}}));
}

// Without the UTF-8 flag a name's bytes are read as code page 437 and converted: 0x82 becomes é
// (C3 A9), 0x81 becomes ü (C3 BC), 0x9B becomes ¢ (C2 A2) and 0xE1 becomes ß (C3 9F). With the
// flag, the bytes must reach the file system unchanged.
TEST_F(ExtractTest, NamesAreUtf8WhenFlaggedElseCodePage437) {
  // The literal is split after \x81 because a hex escape takes every hex digit that follows:
  // written in one piece, the "be" of "ber" would be swallowed into the escape. The expected name
  // below is split for the same reason.
  make({{"caf\x82 \x81"
         "ber.txt",
         "cp437"},
        RawEntry{"na\xC3\xAFve \xE2\x98\x83.txt", "utf8", archive_test::kDeflate, true},
        {"\x9B\xE1.txt", "cp437 cent and sharp s"}});
  ASSERT_TRUE(extract());
  EXPECT_EQ(snapshot(target()), (Snapshot{{"caf\xC3\xA9 \xC3\xBC"
                                           "ber.txt",
                                           "cp437"},
                                          {"na\xC3\xAFve \xE2\x98\x83.txt", "utf8"},
                                          {"\xC2\xA2\xC3\x9F.txt", "cp437 cent and sharp s"}}));
}

// ZIP64 is set on a folder and a file but not on the last entry, and the archive also gets a ZIP64
// end. A reader must therefore decide entry by entry where the sizes are, rather than once for the
// whole archive.
TEST_F(ExtractTest, Zip64Archive) {
  RawEntry folder{"db/", ""};
  folder.method = archive_test::kStored;
  folder.zip64 = true;
  // The content is far below 4 GiB, so the ZIP64 fields are not needed for their range here. That
  // keeps the test small while still taking the ZIP64 path.
  RawEntry file{"db/000005.ldb", std::string(50000, 'q')};
  file.zip64 = true;
  RawEntry plain{"level.dat", "level"};
  make({folder, file, plain}, true);
  ASSERT_TRUE(extract());
  EXPECT_EQ(
      snapshot(target()),
      (Snapshot{{"db/", ""}, {"db/000005.ldb", std::string(50000, 'q')}, {"level.dat", "level"}}));
}

// Litter is dropped at the top level and inside folders alike: the whole `__MACOSX` tree, names
// beginning with `._`, and `.DS_Store`. A dropped entry must not leave its folder behind either,
// so the snapshot has no `__MACOSX/` key. In a snapshot, folders have a trailing slash and empty
// content.
TEST_F(ExtractTest, MacOsLitterIsLeftOut) {
  make({{"__MACOSX/", ""},
        {"__MACOSX/Addon/._manifest.json", "litter"},
        {"Addon/", ""},
        {"Addon/manifest.json", "{}"},
        {"Addon/._manifest.json", "litter"},
        {"Addon/.DS_Store", "litter"},
        {".DS_Store", "litter"}});
  ASSERT_TRUE(extract());
  EXPECT_EQ(snapshot(target()), (Snapshot{{"Addon/", ""}, {"Addon/manifest.json", "{}"}}));
}

TEST_F(ExtractTest, UnsafeNamesAreSkippedAndTheirSiblingsExtracted) {
  // The third name starts inside the target, but its two `..` steps undo `a` and then climb one
  // level above, so looking only at the start of a name would not catch it. The last two names
  // show that a refusal does not end the run; `ok/` has no entry of its own and is made as the
  // parent of its file.
  make({{"../evil.txt", "evil"},
        {"/abs.txt", "abs"},
        {"a/../../evil2.txt", "evil"},
        {"ok/fine.txt", "fine"},
        {"sibling.txt", "sibling"}});
  testing::internal::CaptureStderr();
  ASSERT_TRUE(extract()) << "refused names do not count as failures";
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(snapshot(target()),
            (Snapshot{{"ok/", ""}, {"ok/fine.txt", "fine"}, {"sibling.txt", "sibling"}}));
  // Looks in the folder that holds the target, because that is where `../evil.txt` would land.
  EXPECT_EQ(snapshot(dir_.path()).count("evil.txt"), 0u);
  // A host may have an unrelated `/abs.txt`, so the file's mere existence proves nothing. The
  // check fails only if it also holds this entry's content.
  EXPECT_FALSE(fs::exists("/abs.txt") && read_file("/abs.txt") == "abs");
}

// Removing "Addon/" from "Addon//x.txt" leaves "/x.txt". Joining an absolute path to a
// `std::filesystem::path` discards the left side, so the file would land in the root folder
// instead of the target. The name therefore has to be judged after the prefix is stripped, and it
// is skipped without failing the extraction.
TEST_F(ExtractTest, AStrippedPrefixCannotMakeANameAbsolute) {
  make({{"Addon//x.txt", "x"}, {"Addon/y.txt", "y"}});
  testing::internal::CaptureStderr();
  ASSERT_TRUE(extract({.path_to_replace = "Addon/"}));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(snapshot(target()), (Snapshot{{"y.txt", "y"}}));
}

// Duplicates are matched by the path they lead to and not by their raw spelling: "dir//dup.txt"
// replaces "dir/dup.txt" although the strings differ. The later entry in archive order must win,
// even when entries are handled by several threads.
TEST_F(ExtractTest, TheLastOfDuplicateNamesWins) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({"other" + std::to_string(i) + ".txt", "o"});
  entries.push_back({"dup.txt", "first"});
  entries.push_back({"dir/dup.txt", "first"});
  entries.push_back({"dup.txt", "second"});
  entries.push_back({"dir//dup.txt", "second"});
  make(entries);
  ASSERT_TRUE(extract());
  EXPECT_EQ(read_file(target() / "dup.txt"), "second");
  EXPECT_EQ(read_file(target() / "dir" / "dup.txt"), "second");
}

// An archive with no entries is valid, so extraction succeeds. It still honours `delete_file`,
// even though there was nothing to write.
TEST_F(ExtractTest, EmptyArchive) {
  make({});
  ASSERT_TRUE(extract());
  EXPECT_FALSE(fs::exists(target())) << "creates nothing";
  ASSERT_TRUE(extract({.delete_file = true}));
  EXPECT_FALSE(fs::exists(archive()));
}

// Three inputs that cannot be opened as an archive: a text file, a missing path and a folder. The
// first is tried with `delete_file` set, because a failed extraction must not remove its source.
TEST_F(ExtractTest, NotAnArchiveOrMissing) {
  write_file(archive(), "this is not a zip file at all, just some text");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract({.delete_file = true}));
  EXPECT_FALSE(decompress_zip(dir_ / "missing.zip", target(), {.delete_file = true}));
  EXPECT_FALSE(decompress_zip(dir_.path(), target(), {}));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::exists(archive())) << "not deleted";
  EXPECT_FALSE(fs::exists(target())) << "nothing written";
}

TEST_F(ExtractTest, DeleteFileAfterExtraction) {
  make({{"a.txt", "a"}});
  ASSERT_TRUE(extract({.delete_file = true}));
  EXPECT_FALSE(fs::exists(archive()));
  EXPECT_EQ(read_file(target() / "a.txt"), "a");
}

// The deletion fails on an archive the file system will not let go (an immutable file: as
// root a read-only folder would not stop the deletion).
TEST_F(ExtractTest, DeleteFileOnAReadOnlyLocation) {
  make({{"a.txt", "a"}});
  bool protected_file = false;
  // The descriptor stays open over the extraction, since the original flags are restored through
  // it afterwards.
  const int fd = ::open(archive().c_str(), O_RDONLY);
  int flags = 0;
  // Reading the flags fails on file systems that do not have them, and setting the immutable flag
  // needs a capability that ordinary users lack. `flags` keeps the original value for the restore;
  // the changed value goes into a variable of its own.
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    int immutable = flags | FS_IMMUTABLE_FL;
    protected_file = ::ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
  }
  // Fallback for an ordinary user: deleting a file needs write permission on its folder, not on
  // the file, so the folder is what gets locked.
  if (!protected_file && ::geteuid() != 0) {
    fs::permissions(dir_.path(), fs::perms::owner_write, fs::perm_options::remove);
    protected_file = true;
  }
  if (!protected_file) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "cannot make a location the deletion fails on";
  }
  // The output goes beside `dir_` rather than into it, because with the fallback nothing can be
  // created inside the locked folder.
  const fs::path out = dir_.path().parent_path() /
                       (dir_.path().filename().string() + "-out");  // the folder is locked
  testing::internal::CaptureStderr();
  const bool ok = decompress_zip(archive(), out, {.delete_file = true});
  const std::string err = testing::internal::GetCapturedStderr();
  // The protection is lifted before the checks, so the folder can be cleaned up whatever they
  // find; not even root can delete an immutable file.
  if (fd >= 0) {
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
  }
  // Runs for both kinds of protection. Where the permission was not taken away, adding it changes
  // nothing.
  fs::permissions(dir_.path(), fs::perms::owner_write, fs::perm_options::add);
  // The files arrived, so the result stays true. The archive that could not be deleted is reported
  // only on standard error.
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fs::exists(archive()));
  EXPECT_NE(err.find("Error deleting file " + archive().string() + ": "), std::string::npos) << err;
  EXPECT_EQ(read_file(out / "a.txt"), "a");
  // This folder lies outside `dir_`, so the test has to remove it itself.
  fs::remove_all(out);
}

// Once the prefix is stripped, the entry "Pack/" has an empty path, which stands for the target
// itself and must not count as an unsafe or failed name. Entries that do not start with the prefix
// keep their full path.
TEST_F(ExtractTest, PrefixEqualToTheTopFolderMapsItToTheTarget) {
  make({{"Pack/", ""}, {"Pack/manifest.json", "{}"}, {"Other/x.txt", "x"}});
  ASSERT_TRUE(extract({.path_to_replace = "Pack/"}));
  EXPECT_EQ(snapshot(target()),
            (Snapshot{{"manifest.json", "{}"}, {"Other/", ""}, {"Other/x.txt", "x"}}));
}

// The prefix goes first, then `behavior_packs/` or `resource_packs/` is inserted in front of the
// component that equals the pack's folder name. "Addon/Cool BP/manifest.json" becomes "Cool
// BP/manifest.json" and then "behavior_packs/Cool BP/manifest.json". The component need not come
// first: "Other/Cool BP/x.json" becomes "Other/behavior_packs/Cool BP/x.json".
TEST_F(ExtractTest, TheAddonTableAndWholeComponentMatching) {
  make({{"Addon/Cool BP/manifest.json", "bp"},
        {"Addon/Cool RP/textures/a.png", "png"},
        {"Addon/readme.txt", "readme"},
        {"Other/Cool BP/x.json", "x"},
        {"__MACOSX/Addon/._manifest.json", "litter"},
        {"Addon/Cool BP/notes for Cool BP.txt", "notes"}});
  ExtractOptions options;
  options.path_to_replace = "Addon/";
  options.bp_folder_name = "Cool BP";
  options.rp_folder_name = "Cool RP";
  options.addon = true;
  ASSERT_TRUE(extract(options));
  EXPECT_EQ(snapshot(target()), (Snapshot{{"behavior_packs/", ""},
                                          {"behavior_packs/Cool BP/", ""},
                                          {"behavior_packs/Cool BP/manifest.json", "bp"},
                                          {"behavior_packs/Cool BP/notes for Cool BP.txt", "notes"},
                                          {"resource_packs/", ""},
                                          {"resource_packs/Cool RP/", ""},
                                          {"resource_packs/Cool RP/textures/", ""},
                                          {"resource_packs/Cool RP/textures/a.png", "png"},
                                          {"readme.txt", "readme"},
                                          {"Other/", ""},
                                          {"Other/behavior_packs/", ""},
                                          {"Other/behavior_packs/Cool BP/", ""},
                                          {"Other/behavior_packs/Cool BP/x.json", "x"}}));
}

// The folder names take effect only together with `addon`. Setting one without it leaves every
// path as the archive has it.
TEST_F(ExtractTest, ThePlainVariantIgnoresFolderNames) {
  make({{"Cool BP/manifest.json", "bp"}});
  ExtractOptions options;
  options.bp_folder_name = "Cool BP";
  ASSERT_TRUE(extract(options));
  EXPECT_EQ(snapshot(target()), (Snapshot{{"Cool BP/", ""}, {"Cool BP/manifest.json", "bp"}}));
}

// Entries that could not be created or written make the result false.
TEST_F(ExtractTest, AnEntryThatCannotBeCreatedFailsTheExtraction) {
  // A regular file sits where the entry needs its parent folder, so creating the folder fails.
  // This works for root too, which a permission change would not.
  write_file(target() / "blocked", "a file where a folder is needed");
  make({{"blocked/a.txt", "a"}, {"fine.txt", "fine"}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error creating parent directory " + (target() / "blocked").string()),
            std::string::npos)
      << err;
  EXPECT_EQ(read_file(target() / "fine.txt"), "fine") << "the other entries are extracted";
}

// Unlike the case above, the entry is itself a folder, so it takes a different path with a message
// of its own. An existing folder would be fine; an existing regular file of that name is not.
TEST_F(ExtractTest, AFolderEntryThatCannotBeCreatedFailsTheExtraction) {
  write_file(target() / "blocked", "x");
  make({{"blocked/", ""}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error creating directory"),
            std::string::npos);
}

// The reverse clash: a folder already has the file's name, so the file cannot be opened for
// writing.
TEST_F(ExtractTest, AFileEntryOnAFolderFailsTheExtraction) {
  fs::create_directories(target() / "taken");
  make({{"taken", "a file where a folder is"}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error creating file"), std::string::npos);
}

TEST_F(ExtractTest, CorruptDataFailsTheExtraction) {
  // The data itself is intact and only the declared CRC-32 is wrong, so the mismatch can show only
  // once the content has been decoded and summed.
  RawEntry bad{"bad.txt", std::string(10000, 'b')};
  bad.crc_override = 0x12345678;
  make({bad, {"good.txt", "good"}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error copying file " + (target() / "bad.txt").string()), std::string::npos)
      << err;
  EXPECT_EQ(read_file(target() / "good.txt"), "good");
}

TEST_F(ExtractTest, UnsupportedMethodFailsTheExtraction) {
  RawEntry odd{"odd.bin", "data"};
  // The data is stored as it is, and only the method number in the headers is replaced. The
  // archive's structure stays readable, so the failure is confined to this entry.
  odd.method = archive_test::kStored;
  odd.method_override = 97;  // WavPack
  make({odd, {"good.txt", "good"}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(extract());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(target() / "good.txt"), "good");
}

// The run on one thread is the reference for the run on four. File `i` has `i` times 131 bytes,
// from the empty f0 to 39169 bytes for f299, so the threads get work of uneven size.
TEST_F(ExtractTest, ManyEntriesOnSeveralThreadsMatchOneThread) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < 300; ++i) {
    const std::string folder = "d" + std::to_string(i % 13) + "/";
    // The first 13 rounds each add a folder entry before the files that go into it, so 300 files
    // and 13 folders make the 313 snapshot entries expected below.
    if (i < 13) entries.push_back({folder, "", archive_test::kStored});
    entries.push_back({folder + "f" + std::to_string(i) + ".bin",
                       std::string(static_cast<size_t>(i) * 131, static_cast<char>(i)),
                       i % 3 == 0 ? archive_test::kStored : archive_test::kDeflate});
  }
  make(entries);
  archive::ExtractSettings one;
  one.threads = 1;
  ASSERT_TRUE(archive::extract_archive(archive(), dir_ / "one", {}, one));
  archive::ExtractSettings many;
  many.threads = 4;
  // The callback updates these without a lock, so the test relies on progress calls coming one at
  // a time even with four threads. The count may stand still between calls but must not go back,
  // and it must end exactly at the total.
  uint64_t last_done = 0, last_total = 0;
  many.progress = [&](uint64_t done, uint64_t total) {
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  };
  ASSERT_TRUE(archive::extract_archive(archive(), dir_ / "many", {}, many));
  EXPECT_EQ(snapshot(dir_ / "one"), snapshot(dir_ / "many"));
  EXPECT_EQ(snapshot(dir_ / "one").size(), 313u);
  EXPECT_EQ(last_done, last_total);
  EXPECT_GT(last_total, 0u);
}

// Stored and DEFLATE entries up to 16 MiB are read whole and inflated at once; larger ones and
// other methods are streamed. Interleaved, on one thread or several, they all arrive intact.
TEST_F(ExtractTest, EntriesReadWholeAndStreamedInterleave) {
  std::string large;
  for (int i = 0; large.size() < (size_t{17} << 20); ++i) large += std::to_string(i * 7919) + ",";
  // The order alternates between the two ways of reading: whole, streamed for its size, streamed
  // for its method, streamed for its size although stored, and whole again. A reader that lost its
  // position when switching would damage a neighbour.
  make({{"small-before.txt", "before"},
        {"large.bin", large},
        {"bzip2.txt", "streamed", archive_test::kBzip2},
        {"stored-large.bin", large, archive_test::kStored},
        {"small-after.txt", "after", archive_test::kStored}});
  const Snapshot expected{{"small-before.txt", "before"},
                          {"large.bin", large},
                          {"bzip2.txt", "streamed"},
                          {"stored-large.bin", large},
                          {"small-after.txt", "after"}};
  for (const size_t threads : {1u, 3u}) {
    archive::ExtractSettings settings;
    settings.threads = threads;
    // Clears the output of the previous round, so the second thread count cannot pass on files the
    // first one wrote.
    fs::remove_all(target());
    ASSERT_TRUE(archive::extract_archive(archive(), target(), {}, settings)) << threads;
    EXPECT_EQ(snapshot(target()), expected) << threads;
  }
}

// A damaged entry fails with its own line and leaves its siblings extracted, whether it is
// read whole (small) or streamed (over 16 MiB).
TEST_F(ExtractTest, DamagedEntriesFailAloneReadWholeOrStreamed) {
  std::string small, large;
  for (int i = 0; small.size() < 10000; ++i) small += std::to_string(i * 7919 % 10007) + ";";
  for (int i = 0; large.size() < (size_t{17} << 20); ++i) large += std::to_string(i) + ";";
  for (const std::string* data : std::initializer_list<const std::string*>{&small, &large}) {
    // Compressed separately so that the entry's bytes can be found inside the finished archive.
    // This depends on `build_zip` producing the identical stream for the same data.
    const std::string compressed = archive_test::compress_for_zip(archive_test::kDeflate, *data);
    // Each kind of damage fills in one of the two functions and leaves the other empty. `to_entry`
    // changes the description before the archive is built; `to_archive` changes the finished
    // bytes.
    struct Damage {
      const char* what;
      std::function<void(RawEntry&)> to_entry;
      std::function<void(std::string&)> to_archive;
    };
    const Damage damages[] = {
        {"a wrong CRC-32", [](RawEntry& e) { e.crc_override = 0x12345678; }, nullptr},
        {"a broken DEFLATE stream", nullptr,
         [&](std::string& zip) {
           const size_t at = zip.find(compressed);
           // An ASSERT returns only from the function it stands in, here the lambda. If the stream
           // were not found, the test would be marked as failed, but the loop would go on.
           ASSERT_NE(at, std::string::npos);
           // Flips bits in 16 bytes at the middle of the stream. XOR with a nonzero value changes
           // every byte it touches, and the headers and the neighbouring entries stay readable, so
           // only this entry can fail.
           for (size_t i = 0; i < 16; ++i) zip[at + compressed.size() / 2 + i] ^= 0x5a;
         }},
    };
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(damage.what) + (data == &small ? ", small" : ", large"));
      RawEntry bad{"bad.bin", *data};
      if (damage.to_entry) damage.to_entry(bad);
      // The damaged entry stands between two good ones, which shows that extraction goes on after
      // it and that the earlier file is not withdrawn.
      std::string zip = build_zip({{"first.txt", "first"}, bad, {"last.txt", "last"}});
      if (damage.to_archive) damage.to_archive(zip);
      write_file(archive(), zip);
      fs::remove_all(target());
      testing::internal::CaptureStderr();
      EXPECT_FALSE(extract());
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find("Error copying file " + (target() / "bad.bin").string()),
                std::string::npos)
          << err;
      EXPECT_EQ(read_file(target() / "first.txt"), "first");
      EXPECT_EQ(read_file(target() / "last.txt"), "last");
    }
  }
}

// Packaging extracts a kept pack archive over the files its last run left: with keep_unchanged a
// file holding its entry's size and CRC-32 is left untouched (its old time shows it), and any
// other one is written as usual.
TEST_F(ExtractTest, KeepUnchangedLeavesOnlyIdenticalFilesInPlace) {
  const std::string big((size_t{3} << 20) / 2, 'x');  // more than one read
  // One entry for each outcome: identical in one read, identical over several reads, same size
  // with other content, another size, and no file yet.
  make({{"same.txt", "same content", archive_test::kDeflate},
        {"big/same.bin", big, archive_test::kStored},
        {"changed.txt", "new content!", archive_test::kDeflate},
        {"resized.txt", "grown content", archive_test::kStored},
        {"absent.txt", "created", archive_test::kDeflate}});
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Rebuilds the state an earlier run would have left, so both extractions below start from the
  // same files. The times are set last because writing a file would renew them.
  auto lay_out = [&] {
    fs::remove_all(target());
    fs::create_directories(target() / "big");
    write_file(target() / "same.txt", "same content");
    write_file(target() / "big" / "same.bin", big);
    // Both texts have 12 bytes, so comparing sizes alone would wrongly keep the old file; only the
    // CRC-32 tells them apart. In `resized.txt` the size already differs, 7 bytes against 13.
    write_file(target() / "changed.txt", "old content!");  // the same size
    write_file(target() / "resized.txt", "content");
    for (const char* name : {"same.txt", "big/same.bin", "changed.txt", "resized.txt"}) {
      fs::last_write_time(target() / name, old_time);
    }
  };
  const Snapshot expected{{"same.txt", "same content"},
                          {"big/", ""},
                          {"big/same.bin", big},
                          {"changed.txt", "new content!"},
                          {"resized.txt", "grown content"},
                          {"absent.txt", "created"}};
  // Content cannot show whether an identical file was rewritten, but its modification time can:
  // any write would move it from 48 hours ago to now.
  auto untouched = [&](const char* name) {
    return fs::last_write_time(target() / name) == old_time;
  };

  lay_out();
  ASSERT_TRUE(extract({.keep_unchanged = true}));
  EXPECT_EQ(snapshot(target()), expected);
  EXPECT_TRUE(untouched("same.txt"));
  EXPECT_TRUE(untouched("big/same.bin"));
  EXPECT_FALSE(untouched("changed.txt"));
  EXPECT_FALSE(untouched("resized.txt"));

  lay_out();  // without the option every file is written again
  ASSERT_TRUE(extract());
  EXPECT_EQ(snapshot(target()), expected);
  EXPECT_FALSE(untouched("same.txt"));
  EXPECT_FALSE(untouched("big/same.bin"));
}

// An import extracts the archive it listed: the listing then plans the extraction in place of a
// second walk of the headers, with the same result, and a paired listing gives keep_unchanged
// its CRCs. A listing missing an unreadable header is not used.
TEST_F(ExtractTest, AListingTheCallerHoldsPlansTheExtraction) {
  // The entries cover each decision a plan must make: a prefix to strip, a folder, litter, an
  // unsafe name and a duplicate. A plan made from the listing has to settle all of them just as a
  // walk of the headers does.
  make({{"top/", "", archive_test::kStored},
        {"top/a.txt", "first a", archive_test::kDeflate},
        {"top/sub/b.bin", std::string(5000, 'b'), archive_test::kStored},
        {"top/__MACOSX/._a.txt", "litter", archive_test::kStored},
        {"top/../evil.txt", "unsafe", archive_test::kStored},
        {"top/a.txt", "second a", archive_test::kDeflate},
        {"top/c.txt", "c", archive_test::kDeflate}});
  const ExtractOptions options{.path_to_replace = "top/"};
  auto listed = list_archive(archive());
  ASSERT_TRUE(listed.ok());
  // Required here because the `keep_unchanged` part below takes its CRCs from this listing.
  ASSERT_TRUE(listed.value().paired);
  const auto listing = std::make_shared<const ArchiveListing>(listed.value());
  ExtractSettings walked;
  ExtractSettings planned;
  planned.listing = listing;
  ASSERT_TRUE(extract_archive(archive(), dir_ / "walked", options, walked));
  ASSERT_TRUE(extract_archive(archive(), dir_ / "planned", options, planned));
  // Comparing whole snapshots also shows that the planned run left out the litter and the unsafe
  // name wherever the walked run did.
  EXPECT_EQ(snapshot(dir_ / "planned"), snapshot(dir_ / "walked"));
  EXPECT_EQ(read_file(dir_ / "planned" / "a.txt"), "second a");

  // keep_unchanged takes the CRCs from the listing.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // The content is left as extracted and only the time is moved back, so an unchanged time after
  // the next run means the file was recognised and not written again.
  fs::last_write_time(dir_ / "planned" / "sub" / "b.bin", old_time);
  write_file(dir_ / "planned" / "c.txt", "x");  // the same size, another content
  fs::last_write_time(dir_ / "planned" / "c.txt", old_time);
  ExtractOptions keep = options;
  keep.keep_unchanged = true;
  ASSERT_TRUE(extract_archive(archive(), dir_ / "planned", keep, planned));
  EXPECT_EQ(fs::last_write_time(dir_ / "planned" / "sub" / "b.bin"), old_time);
  EXPECT_EQ(read_file(dir_ / "planned" / "c.txt"), "c");

  // The listing is the plan: an entry it leaves out is not extracted...
  ArchiveListing partial = listed.value();
  // The listing holds names as the archive has them, so the prefix "top/" is still there. The
  // change is made on a copy, because the shared listing is const.
  std::erase_if(partial.entries, [](const ArchiveEntry& e) { return e.name == "top/c.txt"; });
  planned.listing = std::make_shared<const ArchiveListing>(partial);
  ASSERT_TRUE(extract_archive(archive(), dir_ / "partial", options, planned));
  EXPECT_FALSE(fs::exists(dir_ / "partial" / "c.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "partial" / "a.txt"));
  // ...unless it says a header could not be read: then the archive is walked again.
  partial.unreadable = 1;
  planned.listing = std::make_shared<const ArchiveListing>(partial);
  ASSERT_TRUE(extract_archive(archive(), dir_ / "rewalked", options, planned));
  EXPECT_EQ(snapshot(dir_ / "rewalked"), snapshot(dir_ / "walked"));
}

// Two calls run side by side in one process, each with its own archive and target, so any state
// shared between extractions would show up here. Each thread writes its own flag, and both are
// read only after the joins.
TEST_F(ExtractTest, SeveralExtractionsAtOnce) {
  const fs::path world = archive_test::copy_fixture("archives/2000world.mcworld", dir_ / "w.zip");
  const fs::path addon = archive_test::copy_fixture("archives/mclive2022.mcaddon", dir_ / "a.zip");
  bool ok_world = false, ok_addon = false;
  std::thread a([&] { ok_world = decompress_zip(world, dir_ / "w", {}); });
  std::thread b([&] { ok_addon = decompress_zip(addon, dir_ / "a", {}); });
  a.join();
  b.join();
  EXPECT_TRUE(ok_world);
  EXPECT_TRUE(ok_addon);
  EXPECT_EQ(fs::file_size(dir_ / "w" / "db" / "000004.log"), 5552892u);
}

// The real archives of the fixtures, against Info-ZIP's unzip when it is installed.
TEST_F(ExtractTest, FixtureArchives) {
  for (const char* name : {"2000world.mcworld", "SampleParkourWorld.mcworld", "mclive2022.mcaddon",
                           "skins.mcpack", "ParticlesExamples1.19.mcpack"}) {
    SCOPED_TRACE(name);
    // A separate folder for each archive, so no output of the previous one can enter either
    // snapshot.
    TempDir work;
    const fs::path copy =
        archive_test::copy_fixture(std::string("archives/") + name, work / "archive.zip");
    ASSERT_TRUE(decompress_zip(copy, work / "ours", {}));
    const Snapshot ours = snapshot(work / "ours");
    EXPECT_FALSE(ours.empty());
    ASSERT_TRUE(test_support::tool_installed("unzip"));
    // The paths are in single quotes so that the shell takes them literally. The tool returns 1
    // for mere warnings, so demanding 0 also means that it accepted the archive without complaint.
    ASSERT_EQ(archive_test::run_shell("unzip -qq '" + copy.string() + "' -d '" +
                                      (work / "theirs").string() + "'"),
              0);
    EXPECT_EQ(ours, snapshot(work / "theirs"));
  }
}

TEST_F(ExtractTest, FixtureAddonSortedIntoPackFolders) {
  // Works on a copy, because `delete_file` removes the archive after extraction.
  const fs::path copy =
      archive_test::copy_fixture("archives/mclive2022.mcaddon", dir_ / "addon.zip");
  ExtractOptions options;
  options.bp_folder_name = "MCLive2022BP";
  options.rp_folder_name = "MCLive2022RP";
  options.addon = true;
  options.delete_file = true;
  ASSERT_TRUE(decompress_zip(copy, target(), options));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(target() / "behavior_packs" / "MCLive2022BP" / "manifest.json"));
  EXPECT_TRUE(fs::exists(target() / "resource_packs" / "MCLive2022RP" / "manifest.json"));
  // Finding the two manifests does not rule out stray files. This walk shows that everything at
  // the top level went into one of the two pack folders.
  for (auto& entry : fs::directory_iterator(target())) {
    const std::string top = entry.path().filename().string();
    EXPECT_TRUE(top == "behavior_packs" || top == "resource_packs") << top;
  }
}

// `plan_entry` decides from the name and options alone, so these cases need no archive. With the
// prefix "Top/" removed, "Top/../x" becomes "../x" and would climb out of the target.
TEST_F(ExtractTest, PlanningTheEntries) {
  using Fate = archive::EntryPlan::Fate;
  EXPECT_EQ(archive::plan_entry("__MACOSX/x", {}).fate, Fate::kLitter);
  EXPECT_EQ(archive::plan_entry("../x", {}).fate, Fate::kUnsafe);
  EXPECT_EQ(archive::plan_entry("Top/../x", {.path_to_replace = "Top/"}).fate, Fate::kUnsafe);
  const auto plan = archive::plan_entry("Top/a", {.path_to_replace = "Top/"});
  EXPECT_EQ(plan.fate, Fate::kExtract);
  EXPECT_EQ(plan.relative, "a");
}

// Archives that would fill the disk: the declared sizes are checked against the free space
// before anything is written, an entry cannot inflate past its declared size, and a disk that
// fills during writing stops the extraction, which then removes exactly what it created.
class ExtractSpaceTest : public ExtractTest {
 protected:
  // Extracts with `free` bytes free on the (pretended) disk; the standard error it wrote.
  std::string extract_with_free(uint64_t free, bool& ok, const ExtractOptions& options = {}) {
    archive::ExtractSettings settings;
    // Replaces the question to the system with a fixed answer and records the folder asked about.
    // That makes the limit exact to the byte, which no real disk would allow.
    settings.free_space = [this, free](const fs::path& folder) -> std::optional<uint64_t> {
      asked_ = folder;
      return free;
    };
    testing::internal::CaptureStderr();
    ok = archive::extract_archive(archive(), target(), options, settings);
    return testing::internal::GetCapturedStderr();
  }

  // The folder last passed to the free-space hook, so a test can check where the space was looked
  // up.
  fs::path asked_;
};

// A few kilobytes on disk that declare megabytes: refused as a whole while they do not fit.
TEST_F(ExtractSpaceTest, DeclaredSizesMustFitTheFreeSpace) {
  const std::string zeros(3u << 20, '\0');
  make({{"a/", "", archive_test::kStored},
        {"a/one.bin", zeros},
        {"a/two.bin", zeros},
        {"a/two.bin", "x"}});  // only the last of a name is written
  // Confirms the premise: the archive takes under 64 KiB while declaring over 9 MiB, so its own
  // size says nothing about the space it needs.
  ASSERT_LT(fs::file_size(archive()), 64u << 10);
  // One file of 3 MiB plus the single byte of the last `a/two.bin`, 3145729 in all. The earlier
  // `a/two.bin` is not counted, because it is not written.
  const uint64_t needed = zeros.size() + 1;
  bool ok = true;
  const std::string err = extract_with_free(needed - 1, ok, {.delete_file = true});
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("Not enough free space to extract " + archive().string() + " into " +
                     target().string() + ": its files take " + std::to_string(needed) + " bytes, " +
                     std::to_string(needed - 1) + " are free"),
            std::string::npos)
      << err;
  EXPECT_EQ(asked_, dir_.path()) << "asked where the missing target would be made";
  EXPECT_FALSE(fs::exists(target())) << "nothing written";
  EXPECT_TRUE(fs::exists(archive())) << "the archive is kept";

  // The limit is inclusive: with exactly as many bytes free as needed, the extraction runs and
  // writes nothing to standard error.
  EXPECT_EQ(extract_with_free(needed, ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(read_file(target() / "a" / "one.bin"), zeros);
  EXPECT_EQ(read_file(target() / "a" / "two.bin"), "x");
}

// Without an injected disk the system's free space is asked: no disk holds an exbibyte.
TEST_F(ExtractSpaceTest, AnArchiveDeclaringMoreThanAnyDiskIsRefused) {
  RawEntry huge{"huge.bin", "small"};
  huge.zip64 = true;
  // The value 2 to the power of 60 does not fit the 32-bit size fields, which is why the entry is
  // marked ZIP64. The real content is five bytes, so only the declaration can cause the refusal.
  huge.size_override = uint64_t{1} << 60;
  make({{"fine.txt", "fine"}, huge}, true);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(decompress_zip(archive(), target(), {}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not enough free space"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(target()));
}

// The declared size bounds what is written, so the check above cannot be lied past.
TEST_F(ExtractSpaceTest, AnEntryInflatingPastItsDeclaredSizeFails) {
  for (const auto method : {archive_test::kDeflate, archive_test::kStored}) {
    RawEntry liar{"liar.bin", std::string(1u << 20, 'z'), method};
    // The entry declares 1000 bytes but holds 1 MiB.
    liar.size_override = 1000;
    make({liar, {"fine.txt", "fine"}});
    bool ok = true;
    // 1004 is the declared 1000 plus the 4 bytes of "fine", so the check up front just passes. The
    // failure must then come from the bound applied while writing.
    const std::string err = extract_with_free(1004, ok);
    EXPECT_FALSE(ok) << method;
    EXPECT_NE(err.find("Error copying file " + (target() / "liar.bin").string() +
                       ": more data than the archive declares"),
              std::string::npos)
        << err;
    // The part already written may remain, but not more than was declared. That keeps the total
    // within what the free-space check allowed for.
    EXPECT_LE(fs::file_size(target() / "liar.bin"), 1000u) << method;
    EXPECT_EQ(read_file(target() / "fine.txt"), "fine") << "a single failed entry stops nothing";
    fs::remove_all(target());
  }
}

// "full.bin" in the target leads to /dev/full, where every write fails with ENOSPC as on a
// full disk. What existed before stays; what the extraction created goes, on one thread or
// several.
TEST_F(ExtractSpaceTest, ADiskFillingUpStopsAndRemovesWhatWasCreated) {
  for (const size_t threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(target());
    write_file(target() / "old" / "kept.txt", "kept");
    write_file(target() / "overwritten.txt", "before");
    fs::create_symlink("/dev/full", target() / "full.bin");
    // These cover a new file in an old folder, a new folder with a nested one, and an existing
    // file that gets overwritten. The first two must vanish together with the folders made for
    // them, while `old/` stays.
    std::vector<RawEntry> entries = {{"old/new.txt", "new"},
                                     {"new/", "", archive_test::kStored},
                                     {"new/deep/a.txt", "a"},
                                     {"overwritten.txt", "after"}};
    // Twenty files before the failing entry and twenty after it give the cleanup finished files to
    // remove and, with four threads, work that may still be under way when the disk fills.
    for (int i = 0; i < 20; ++i) entries.push_back({"more/" + std::to_string(i) + ".txt", "m"});
    entries.push_back({"full.bin", std::string(100000, 'f')});
    for (int i = 0; i < 20; ++i) entries.push_back({"late/" + std::to_string(i) + ".txt", "l"});
    make(entries);

    archive::ExtractSettings settings;
    settings.threads = threads;
    testing::internal::CaptureStderr();
    const bool ok = archive::extract_archive(archive(), target(), {.delete_file = true}, settings);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("Error copying file " + (target() / "full.bin").string() +
                       ": No space left on device"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("stopped: the disk is full"), std::string::npos) << err;
    // The link was there before the extraction, so cleanup must leave it alone although writing
    // through it failed.
    EXPECT_TRUE(fs::is_symlink(target() / "full.bin"));
    fs::remove(target() / "full.bin");  // reading /dev/full never ends
    // `overwritten.txt` existed before, so it is not removed, but its earlier content is not
    // brought back either: it holds "after". Nothing from `more/`, `late/` or `new/` may remain,
    // folders included.
    EXPECT_EQ(snapshot(target()),
              (Snapshot{{"old/", ""}, {"old/kept.txt", "kept"}, {"overwritten.txt", "after"}}));
    EXPECT_TRUE(fs::exists(archive())) << "kept although deleteFile was set";
  }
}

}  // namespace
}  // namespace stowmark::archive
