// What the import reads from an archive that stays on the host: the listing (names decoded as
// extraction decodes them, central directory order), single entries (missing, too large,
// damaged), and the pack archives cut out of an imported archive (compressed bytes copied as
// they are, other methods recompressed, ZIP64, what is left out, nothing left on failure),
// for ZIP, RAR and 7z sources.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "archive/archive.h"
#include "archive/entries.h"
#include "archive/pack_archive.h"
#include "archive/raw_zip.h"
#include "archive_test_support.h"
#include "support/tools.h"

namespace stowmark::archive {
namespace {

namespace fs = std::filesystem;
using archive_test::build_zip;
using archive_test::parse_zip;
using archive_test::RawEntry;
using archive_test::read_file;
using archive_test::read_zip_entries;
using archive_test::snapshot;
using archive_test::TempDir;
using archive_test::write_file;
using Names = std::vector<std::string>;
using Snapshot = std::map<std::string, std::string>;

// Reads an n-byte little-endian number by taking the highest byte first and shifting it up: the
// bytes 34 12 give 0x12, then 0x1234. Up to 8 bytes fit the result, and s.at throws when a damaged
// offset points past the end of the string.
uint64_t le(const std::string& s, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s.at(at + i));
  return v;
}

// One entry of an archive as stored: its central record and its compressed bytes.
struct Stored {
  archive_test::CentralRecord record;
  std::string data;
};

// Finds each entry's data through the central directory and keys it by stored name. When a name
// occurs twice, the later record replaces the earlier one, so compare archives with distinct names
// here.
std::map<std::string, Stored> stored_entries(const std::string& zip) {
  std::map<std::string, Stored> out;
  for (const auto& record : parse_zip(zip).entries) {
    const size_t at = record.header_offset;
    // The local header is 30 fixed bytes followed by its own name and extra field, whose lengths
    // sit at offsets 26 and 28. A 7-byte name without an extra field puts the data at 37 bytes
    // past the header. The lengths must come from the local header, because its extra field may
    // differ in size from the one in the directory.
    const size_t data_at = at + 30 + le(zip, at + 26, 2) + le(zip, at + 28, 2);
    out[record.name] = Stored{record, zip.substr(data_at, record.compressed)};
  }
  return out;
}

// The same archive with its central directory records in the opposite order.
std::string with_directory_reversed(const std::string& zip) {
  const auto parsed = parse_zip(zip);
  size_t at = parsed.central_offset;
  std::vector<std::string> records;
  for (size_t i = 0; i < parsed.entries.size(); ++i) {
    // A central record has 46 fixed bytes, then the name, extra field and comment, with their
    // lengths at offsets 28, 30 and 32. All three must be counted, or the next record would be cut
    // at the wrong place.
    const size_t length = 46 + le(zip, at + 28, 2) + le(zip, at + 30, 2) + le(zip, at + 32, 2);
    records.push_back(zip.substr(at, length));
    at += length;
  }
  std::string out = zip.substr(0, parsed.central_offset);
  for (auto record = records.rbegin(); record != records.rend(); ++record) out += *record;
  // After the loop `at` stands just past the last central record, so the end records are appended
  // untouched. They still hold, because the reversed directory has the same start, total length
  // and record count, and the local headers that the records point to have not moved.
  return out + zip.substr(at);
}

// A RAR 4 archive of stored entries; names ending in "/" are folders.
std::string build_rar4(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Appends the n low bytes of v, lowest first, the byte order RAR uses for its numbers.
  auto put = [](std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Builds one block header: a 2-byte checksum, then type (1), flags (2), size (2) and body. The
  // size includes the checksum, hence 7 plus the body, so the 6-byte body of the first block gives
  // 13. The checksum is the low half of a CRC-32 over everything after itself, which is why it is
  // computed last and put in front.
  auto block = [&](uint8_t type, uint16_t flags, const std::string& body) {
    std::string header;
    header.push_back(static_cast<char>(type));
    put(header, flags, 2);
    put(header, 7 + body.size(), 2);
    header += body;
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(header.data()), header.size());
    std::string out;
    put(out, crc & 0xFFFF, 2);
    return out + header;
  };
  // The length is given because the signature ends in a zero byte; built from the plain literal,
  // the string would stop before it and be one byte short.
  std::string out("Rar!\x1a\x07\x00", 7);
  out += block(0x73, 0, std::string(6, '\0'));
  for (const auto& [name, data] : entries) {
    const bool folder = name.ends_with('/');
    // The trailing slash is only this builder's way to mark a folder. It is not stored; the flags
    // and the mode bits below tell a reader that the entry is a folder.
    const std::string stored = folder ? name.substr(0, name.size() - 1) : name;
    std::string body;
    put(body, data.size(), 4);  // packed
    put(body, data.size(), 4);  // unpacked
    body.push_back(3);          // Unix
    put(body, ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()), 4);
    put(body, 0x58216000, 4);  // 2024-01-01 12:00
    body.push_back(29);
    body.push_back(0x30);  // stored
    put(body, stored.size(), 2);
    put(body, folder ? 040755 : 0100644, 4);
    body += stored;
    // The file's bytes follow the header outside of its size and checksum. A reader finds the next
    // block by the packed size, so that field must equal data.size().
    out += block(0x74, folder ? 0x80E0 : 0x8000, body) + data;
  }
  return out + block(0x7B, 0, "");
}

// A 7z archive written by libarchive; names ending in "/" are folders.
std::string build_7z(const std::vector<std::pair<std::string, std::string>>& entries,
                     const fs::path& scratch) {
  struct archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  // EXPECT is used rather than ASSERT because ASSERT returns without a value, which does not
  // compile in a function that returns a string.
  EXPECT_EQ(archive_write_open_filename(a, scratch.c_str()), ARCHIVE_OK);
  for (const auto& [name, data] : entries) {
    struct archive_entry* entry = archive_entry_new();
    const bool folder = name.ends_with('/');
    archive_entry_set_pathname(entry,
                               folder ? name.substr(0, name.size() - 1).c_str() : name.c_str());
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    // The size has to be set before the header is written, as libarchive accepts no more data for
    // an entry than it declared.
    archive_entry_set_size(entry, folder ? 0 : static_cast<la_int64_t>(data.size()));
    archive_entry_set_mtime(entry, 1700000000, 0);
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    if (!folder) archive_write_data(a, data.data(), data.size());
    archive_entry_free(entry);
  }
  // Closing writes the 7z headers that describe the entries, so the file is complete only after
  // this call and must not be read back before it.
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
  return read_file(scratch);
}

std::string text_of(size_t size, int seed) {
  std::string text;
  for (int i = 0; text.size() < size; ++i)
    text += "line " + std::to_string((i * seed) % 997) + "\n";
  text.resize(size);
  return text;
}

// GoogleTest makes a new object of this class for each test, so each one has its own temporary
// folder, and source() and target() never carry files from one test to another.
class ImportArchiveTest : public ::testing::Test {
 protected:
  fs::path source() const { return dir_ / "in.zip"; }
  // The two parent folders do not exist at the start, so writing a pack archive has to create
  // them, and a failed one has to take them away again.
  fs::path target() const { return dir_ / "project" / "packs" / "pack.zip"; }
  void make(const std::vector<RawEntry>& entries, bool zip64_end = false) {
    write_file(source(), build_zip(entries, zip64_end));
  }
  // Returns an empty list when the listing fails, after recording the failure, so a caller that
  // compares the names reports a second mismatch instead of stopping.
  Names listed(const fs::path& archive) {
    auto listing = list_archive(archive);
    EXPECT_TRUE(listing.ok()) << listing.error();
    Names names;
    if (listing.ok()) {
      for (const auto& entry : listing.value().entries) names.push_back(entry.name);
    }
    return names;
  }
  // An empty `from` stands for source(), since a default argument cannot call a member function of
  // the object. The result always goes to target(), replacing what an earlier call wrote there.
  Status pack(std::string_view pack_path, const Names& excluded = {},
              const fs::path& from = fs::path()) {
    return write_pack_archive(from.empty() ? source() : from, pack_path, excluded, target());
  }
  TempDir dir_;
};

TEST_F(ImportArchiveTest, ListsEveryEntryInDirectoryOrderDecodedAsExtractionDecodes) {
  // Without the UTF-8 flag the byte 0x82 is read as code page 437, where it is é, so the listing
  // has to give C3 A9. The flagged name already holds UTF-8 and must come through unchanged. The
  // __MACOSX entry belongs in the listing, though it is not looked for after extraction.
  const std::vector<RawEntry> entries = {
      {"Pack/", "", archive_test::kStored},
      {"Pack/manifest.json", "{}"},
      {"Pack/caf\x82.txt", "cp437"},
      RawEntry{"Pack/na\xC3\xAFve.txt", "utf8", archive_test::kDeflate, true},
      {"__MACOSX/Pack/._manifest.json", "litter"},
      {"Pack/texts/", "", archive_test::kStored}};
  const Names expected = {"Pack/",
                          "Pack/manifest.json",
                          "Pack/caf\xC3\xA9.txt",
                          "Pack/na\xC3\xAFve.txt",
                          "__MACOSX/Pack/._manifest.json",
                          "Pack/texts/"};
  make(entries);
  EXPECT_EQ(listed(source()), expected);

  // The directory's order, not the order of the data in the file.
  write_file(source(), with_directory_reversed(build_zip(entries)));
  // Only the directory was turned round while the data kept its place, so a listing that followed
  // the local headers would still give the first order and fail here.
  Names reversed = expected;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(listed(source()), reversed);

  // The same names extraction writes.
  ASSERT_TRUE(decompress_zip(source(), dir_ / "out", {}));
  for (const std::string& name : expected) {
    if (!name.starts_with("__MACOSX")) EXPECT_TRUE(fs::exists(dir_ / "out" / name)) << name;
  }
}

// Takes unzip as an independent judge of names and order: -Z1 prints one name per line in
// directory order, and the two lists must be equal, not just hold the same names.
TEST_F(ImportArchiveTest, FixtureListingsMatchUnzip) {
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  for (const char* name : {"2000world.mcworld", "mclive2022.mcaddon", "skins.mcpack"}) {
    SCOPED_TRACE(name);
    const fs::path copy = archive_test::copy_fixture(std::string("archives/") + name, dir_ / name);
    const fs::path names = dir_ / "names.txt";
    ASSERT_EQ(
        archive_test::run_shell("unzip -Z1 '" + copy.string() + "' > '" + names.string() + "'"), 0);
    Names theirs;
    std::istringstream lines(read_file(names));
    for (std::string line; std::getline(lines, line);) theirs.push_back(line);
    EXPECT_EQ(listed(copy), theirs);
  }
}

TEST_F(ImportArchiveTest, AnArchiveThatCannotBeReadIsRefused) {
  write_file(source(), "not an archive, just some words");
  // Three different ways to fail: a file that is no archive, a path that does not exist, and a
  // folder. Listing, single reads and pack writing must each refuse all of them with an error
  // instead of throwing.
  for (const fs::path& path : {source(), dir_ / "missing.zip", dir_.path()}) {
    SCOPED_TRACE(path);
    auto listing = list_archive(path);
    ASSERT_FALSE(listing.ok());
    EXPECT_NE(listing.error().find("Cannot read the archive"), std::string::npos);
    EXPECT_FALSE(read_archive_entry(path, "manifest.json").ok());
    EXPECT_FALSE(pack("", {}, path).ok());
  }
  // Checked after the loop, so it covers the pack attempts of all three paths.
  EXPECT_FALSE(fs::exists(target()));
}

TEST_F(ImportArchiveTest, ListingsAskedForAtOnceShareOneWalkAndAChangedFileIsListedAgain) {
  // Thousands of entries make the walk long enough for the callers to overlap in it.
  std::vector<RawEntry> entries;
  for (int i = 0; i < 4000; ++i) entries.push_back({"db/" + std::to_string(i) + ".ldb", "x"});
  make(entries);
  // Callers that come while the file is being listed get that listing, not a walk of their own.
  constexpr int kCallers = 8;
  // Sized up front so that each thread writes only its own slot and needs no lock; the joins make
  // the results visible to the main thread. A caller whose listing fails leaves its slot null.
  std::vector<std::shared_ptr<const ArchiveListing>> got(kCallers);
  std::atomic<int> ready{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      // Each thread counts itself in and then spins until all eight have arrived, so that the
      // calls start as close together as possible.
      ready.fetch_add(1);
      while (ready.load() < kCallers) std::this_thread::yield();
      auto listing = list_archive_cached(source());
      if (listing.ok()) got[i] = listing.value();
    });
  }
  for (auto& caller : callers) caller.join();
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[0]->entries.size(), entries.size());
  // This compares pointers, not contents: equal listings from separate walks would fail. Slot 0 is
  // known to be non-null by now, so a null from another caller fails too.
  for (const auto& listing : got) EXPECT_EQ(listing, got[0]);
  EXPECT_EQ(cached_listing(source()), got[0]);

  entries.pop_back();
  make(entries);
  // Asked before list_archive_cached, which is expected to leave a fresh listing behind. The
  // archive has changed from 4000 to 3999 entries, so the kept listing must no longer be handed
  // out.
  EXPECT_EQ(cached_listing(source()), nullptr);
  auto again = list_archive_cached(source());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value()->entries.size(), entries.size());
}

// Reads `names` in turn with one ArchiveEntryReader and requires each answer (bytes, or the
// refusal's text) to be the one read_archive_entry gives for that name alone.
void expect_batch_reads_alone(const fs::path& archive, uint64_t limit,
                              const std::vector<std::string>& names) {
  // The one reader lives through the whole list, so whatever it keeps from one name, including a
  // failed read, is carried to the next. The single reads get the same limit so that refusals
  // match as well.
  ArchiveEntryReader reader(archive, limit);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const auto batch = reader.read(name);
    const auto alone = read_archive_entry(archive, name, limit);
    // Both sides must agree on success before a value or an error is taken from either. A failure
    // here leaves only this helper: the remaining names are skipped, but the calling test goes on.
    ASSERT_EQ(batch.ok(), alone.ok()) << batch.error() << " / " << alone.error();
    if (alone.ok()) {
      EXPECT_EQ(batch.value(), alone.value());
    } else {
      EXPECT_EQ(batch.error(), alone.error());
    }
  }
}

TEST_F(ImportArchiveTest, ReadsOneEntry) {
  // One byte more than 1 MiB, 1048577 bytes, to pair with exact.bin, which has exactly 1048576.
  // Together they pin the limit as inclusive.
  const std::string big = text_of((size_t{1} << 20) + 1, 7);
  RawEntry bad_crc{"bad.json", "{\"a\": 1}"};
  // The data inflates without trouble and only the declared checksum disagrees, so the read has to
  // compare checksums to notice.
  bad_crc.crc_override = 0x12345678;
  RawEntry lying{"lying.txt", big};
  lying.size_override = 100;  // declares 100 bytes, inflates to more than the limit
  make({{"a/manifest.json", "{\"format_version\": 2}"},
        {"a/", "", archive_test::kStored},
        {"big.bin", big},
        {"exact.bin", std::string(size_t{1} << 20, 'x'), archive_test::kStored},
        {"bz.txt", "bzip2 text", archive_test::kBzip2},
        {"dup.txt", "first"},
        {"dup.txt", "second"},
        bad_crc,
        lying});
  const uint64_t limit = uint64_t{1} << 20;
  auto read = [&](const std::string& name) { return read_archive_entry(source(), name, limit); };
  auto text = [&](const std::string& name) {
    // A failed read also ends as an empty string, so the EXPECT before the return is what tells it
    // apart from a folder, which reads successfully with no bytes.
    auto bytes = read(name);
    EXPECT_TRUE(bytes.ok()) << name << ": " << bytes.error();
    return bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : "";
  };
  EXPECT_EQ(text("a/manifest.json"), "{\"format_version\": 2}");
  EXPECT_EQ(text("bz.txt"), "bzip2 text");
  EXPECT_EQ(text("exact.bin"), std::string(size_t{1} << 20, 'x')) << "the limit itself is fine";
  EXPECT_EQ(text("dup.txt"), "second") << "the last of a name, as extraction keeps";
  EXPECT_EQ(text("a/"), "");

  // The second and third rows show that a name must match whole and in case: neither the shortened
  // "a/manifest.jso" nor the capital "A/" may find a/manifest.json.
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"missing.json", "not found"},
                 {"a/manifest.jso", "not found"},
                 {"A/manifest.json", "not found"},
                 {"big.bin", "1 MiB limit"},
                 {"lying.txt", ""},
                 {"bad.json", "CRC"}};
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    auto bytes = read(row.name);
    ASSERT_FALSE(bytes.ok());
    EXPECT_NE(bytes.error().find(row.says), std::string::npos) << bytes.error();
  }
  // One reader for many names, asked out of order, repeated, missing and failing between good
  // ones: each answer is the one a read on its own gives.
  expect_batch_reads_alone(
      source(), limit,
      {"bz.txt", "a/manifest.json", "bad.json", "dup.txt", "bz.txt", "missing.json", "lying.txt",
       "exact.bin", "a/manifest.json", "a/", "big.bin", "dup.txt"});
  // The same entry that was refused above is readable here, so it was the limit that refused it
  // and not the entry itself.
  EXPECT_TRUE(read_archive_entry(source(), "big.bin").ok()) << "under the default 64 MiB";
  EXPECT_NE(describe_size(kEntryReadLimit).find("64 MiB"), std::string::npos);

  // The listing is kept between reads only while the archive is unchanged.
  make({{"a/manifest.json", "{\"format_version\": 3, \"changed\": true}"}});
  // The path is the same but the file behind it is new. A stale listing would look for the old
  // data, and would still know big.bin, which is gone.
  EXPECT_EQ(text("a/manifest.json"), "{\"format_version\": 3, \"changed\": true}");
  EXPECT_FALSE(read("big.bin").ok());
}

TEST_F(ImportArchiveTest, StoredAndDeflatedEntriesAreCopiedAsTheyAre) {
  const std::string level = text_of(300000, 3);
  // The name is split into two literals because a hex escape takes every hex digit that follows:
  // written in one piece, \xA7 would swallow the "a" of "ais".
  RawEntry named{
      "BP/textes/fran\xC3\xA7"
      "ais.lang",
      "cl\xC3\xA9=valeur", archive_test::kDeflate, true};
  const std::vector<RawEntry> entries = {
      {"BP/", "", archive_test::kStored},
      {"BP/manifest.json", "{\"header\": {}}", archive_test::kStored},
      {"BP/scripts/", "", archive_test::kStored},
      {"BP/scripts/main.js", level},
      {"BP/db/000001.ldb", "world data"},
      {"BP/db.txt", "kept: \"db/\" is not in its name"},
      named,
      {"BP2/manifest.json", "another pack"},
      {"BPX", "a file beside the pack"},
      {"RP/manifest.json", "resources"}};
  make(entries);
  // Besides the excluded db/ folder, three entries have to stay out: BP2/ and BPX merely begin
  // with the same letters, and "BP/" itself would have no name left inside the pack.
  ASSERT_TRUE(pack("BP", {"db/"}).ok());

  const auto source_entries = stored_entries(read_file(source()));
  const auto packed = stored_entries(read_file(target()));
  const std::map<std::string, std::string> taken = {{"manifest.json", "BP/manifest.json"},
                                                    {"scripts/", "BP/scripts/"},
                                                    {"scripts/main.js", "BP/scripts/main.js"},
                                                    {"db.txt", "BP/db.txt"},
                                                    {"textes/fran\xC3\xA7"
                                                     "ais.lang",
                                                     "BP/textes/fran\xC3\xA7"
                                                     "ais.lang"}};
  // With the per-name checks below, the equal count proves that nothing else got into the pack.
  ASSERT_EQ(packed.size(), taken.size());
  for (const auto& [name, from] : taken) {
    SCOPED_TRACE(name);
    ASSERT_EQ(packed.count(name), 1u);
    const Stored& out = packed.at(name);
    const Stored& in = source_entries.at(from);
    EXPECT_EQ(out.data, in.data) << "the compressed bytes themselves";
    EXPECT_EQ(out.record.method, in.record.method);
    EXPECT_EQ(out.record.crc32, in.record.crc32);
    EXPECT_EQ(out.record.size, in.record.size);
    EXPECT_EQ(out.record.dos_time, in.record.dos_time);
    EXPECT_EQ(out.record.dos_date, in.record.dos_date);
    // Most of the source names carry no such flag, so the writer has to set it itself rather than
    // copy the source's flags.
    EXPECT_NE(out.record.flags & (1 << 11), 0) << "names are flagged UTF-8";
  }
  EXPECT_EQ(read_zip_entries(target()).at("scripts/main.js"), level);

  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + target().string() + "'"), 0);
}

TEST_F(ImportArchiveTest, WhichEntriesAPackTakes) {
  const Names none;
  const struct {
    const char* name;
    // Matched from the start of the entry's name and up to a slash: "BP" takes neither
    // "BP2/a.json" nor "x/BP/a.json". A trailing slash makes no difference, and an empty path
    // takes the whole archive.
    const char* pack;
    // Folders to leave out, applied to the name that remains inside the pack, at whatever depth.
    // With pack "db", the entry "db/1.ldb" has already become "1.ldb" and is kept, while
    // "BP/db/1.ldb" is dropped even when the pack is the whole archive.
    Names excluded;
    // The name inside the pack, or nullopt when the entry is left out.
    std::optional<std::string> taken;
  } rows[] = {
      {"BP/a.json", "BP", none, "a.json"},
      {"BP/a.json", "BP/", none, "a.json"},
      {"BP2/a.json", "BP", none, std::nullopt},
      {"BP", "BP", none, std::nullopt},
      {"BP/", "BP", none, std::nullopt},
      {"x/BP/a.json", "BP", none, std::nullopt},
      {"World/BP/a.json", "World/BP", none, "a.json"},
      {"a.json", "", none, "a.json"},
      {"BP/a.json", "", none, "BP/a.json"},
      {"BP/db/1.ldb", "BP", {"db/"}, std::nullopt},
      {"BP/db/1.ldb", "", {"db/"}, std::nullopt},
      {"BP/behavior_packs/x/m.json", "BP", {"db/", "behavior_packs/"}, std::nullopt},
      {"db/1.ldb", "db", {"db/"}, "1.ldb"},
      {"BP/a.json", "BP", {""}, "a.json"},
      {"BP/../evil.json", "BP", none, std::nullopt},
      {"BP//etc/passwd", "BP", none, std::nullopt},
      {"BP/a\\b.json", "BP", none, std::nullopt},
      {"BP/._a.json", "BP", none, std::nullopt},
      {"BP/.DS_Store", "BP", none, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " in " + row.pack);
    EXPECT_EQ(pack_entry_name(row.name, row.pack, row.excluded), row.taken);
  }
}

TEST_F(ImportArchiveTest, UnsafeNamesAndLitterAreLeftOutOfThePackArchive) {
  make({{"BP/ok.json", "ok"},
        {"BP/../evil.json", "evil"},
        {"BP//abs.json", "abs"},
        {"BP/a\\b.json", "backslash"},
        {"BP/._ok.json", "litter"}});
  // Such entries are skipped and do not make the pack fail. Cut at the pack's folder,
  // "BP/../evil.json" would become "../evil.json" and "BP//abs.json" would become "/abs.json",
  // names that lead out of the folder they are extracted to.
  ASSERT_TRUE(pack("BP").ok());
  EXPECT_EQ(read_zip_entries(target()), (Snapshot{{"ok.json", "ok"}}));
}

TEST_F(ImportArchiveTest, Zip64SourceIsCopiedAsItIs) {
  RawEntry folder{"world/db/", "", archive_test::kStored};
  folder.zip64 = true;
  RawEntry ldb{"world/db/000005.ldb", text_of(70000, 5)};
  ldb.zip64 = true;
  RawEntry stored{"world/level.dat", "level", archive_test::kStored};
  stored.zip64 = true;
  // The ZIP64 fields are present although the sizes are small, and the last entry has none, so
  // both header layouts have to be understood within one archive.
  make({folder, ldb, stored, {"world/levelname.txt", "name"}}, true);
  ASSERT_TRUE(pack("world").ok());
  EXPECT_EQ(read_zip_entries(target()), (Snapshot{{"db/", ""},
                                                  {"db/000005.ldb", text_of(70000, 5)},
                                                  {"level.dat", "level"},
                                                  {"levelname.txt", "name"}}));
  const auto in = stored_entries(read_file(source()));
  const auto out = stored_entries(read_file(target()));
  EXPECT_EQ(out.at("db/000005.ldb").data, in.at("world/db/000005.ldb").data);
  EXPECT_EQ(out.at("level.dat").data, in.at("world/level.dat").data);
}

TEST_F(ImportArchiveTest, OtherMethodsAreRecompressedWithDeflate) {
  // All five entries hold the same text, so a single expected content serves for whatever method
  // they were stored with.
  const std::string text = text_of(200000, 11);
  make({{"P/bzip2.txt", text, archive_test::kBzip2},
        {"P/lzma.txt", text, archive_test::kLzma},
        {"P/xz.txt", text, archive_test::kXz},
        {"P/zstd.txt", text, archive_test::kZstd},
        {"P/deflate.txt", text}});
  ASSERT_TRUE(pack("P").ok());
  const auto in = stored_entries(read_file(source()));
  const auto out = stored_entries(read_file(target()));
  for (const char* name : {"bzip2.txt", "lzma.txt", "xz.txt", "zstd.txt"}) {
    SCOPED_TRACE(name);
    const auto& from = in.at(std::string("P/") + name).record;
    const auto& to = out.at(name).record;
    EXPECT_EQ(to.method, archive_test::kDeflate);
    // Recompressing changes the data bytes but not the content, so checksum and size must equal
    // the source's. The time and date must be carried over as well.
    EXPECT_EQ(to.crc32, from.crc32);
    EXPECT_EQ(to.size, from.size);
    EXPECT_EQ(to.dos_time, from.dos_time);
    EXPECT_EQ(to.dos_date, from.dos_date);
  }
  // The choice is made per entry: the deflated one is still copied byte for byte although its
  // neighbours had to be recompressed.
  EXPECT_EQ(out.at("deflate.txt").data, in.at("P/deflate.txt").data);
  const Snapshot entries = read_zip_entries(target());
  for (const auto& [name, content] : entries) EXPECT_EQ(content, text) << name;
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + target().string() + "'"), 0);
}

TEST_F(ImportArchiveTest, WhenTheReadersDisagreeEntriesAreRecompressed) {
  // The directory says DEFLATE where the local header says stored. libarchive goes by the local
  // header; copied under the directory's method, the bytes would not inflate. So the raw
  // records are not used, and every entry is decompressed and compressed again.
  std::string zip = build_zip({{"P/a.txt", "first", archive_test::kStored},
                               {"P/b.txt", text_of(5000, 2), archive_test::kDeflate}});
  // The method sits at offset 10 of a central record, low byte first, and the first record is
  // P/a.txt. Its value 0 becomes 8; the high byte is already zero, so changing one byte is enough.
  zip[parse_zip(zip).central_offset + 10] = archive_test::kDeflate;
  write_file(source(), zip);
  auto listing = list_archive(source());
  ASSERT_TRUE(listing.ok());
  // The listing itself still succeeds; `paired` is what records that the directory and libarchive
  // do not agree.
  EXPECT_FALSE(listing.value().paired);
  EXPECT_EQ(listed(source()), (Names{"P/a.txt", "P/b.txt"}));
  ASSERT_TRUE(pack("P").ok());
  EXPECT_EQ(read_zip_entries(target()),
            (Snapshot{{"a.txt", "first"}, {"b.txt", text_of(5000, 2)}}));
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + target().string() + "'"), 0);
}

TEST_F(ImportArchiveTest, AFailedPackArchiveLeavesNothingBehind) {
  // A bzip2 entry has to be decompressed before it can be recompressed, so its false checksum
  // comes to light while the pack is being made. A good entry stands before it, so the failure
  // does not come at the very first one.
  RawEntry damaged{"P/b.txt", text_of(10000, 4), archive_test::kBzip2};
  damaged.crc_override = 1;
  make({{"P/a.txt", "a"}, damaged});
  const Status status = pack("P");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("P/b.txt"), std::string::npos) << status.error();
  EXPECT_FALSE(fs::exists(dir_ / "project")) << "neither the archive nor its new folders";

  // An archive that was there stays as it was.
  write_file(target(), "the previous pack archive");
  ASSERT_FALSE(pack("P").ok());
  // The snapshot covers the whole folder, so it would also show a half-written file left beside
  // the old archive.
  EXPECT_EQ(snapshot(target().parent_path()),
            (Snapshot{{"pack.zip", "the previous pack archive"}}));
}

TEST_F(ImportArchiveTest, AnEmptySelectionGivesAnEmptyArchive) {
  make({{"BP/a.json", "a"}});
  // No entry lies under "RP". That is a success with zero entries, and the result must still open
  // as a valid archive.
  ASSERT_TRUE(pack("RP").ok());
  EXPECT_TRUE(read_zip_entries(target()).empty());
  EXPECT_TRUE(list_archive(target()).ok());
}

TEST_F(ImportArchiveTest, FixtureWorldWithoutItsDatabase) {
  const fs::path world = archive_test::copy_fixture("archives/2000world.mcworld", source());
  ASSERT_TRUE(pack("", {"db/"}).ok());
  ASSERT_TRUE(decompress_zip(world, dir_ / "all", {}));
  ASSERT_TRUE(decompress_zip(target(), dir_ / "packed", {}));
  // Both sides are extracted by the same code, so they can differ only in what the pack left out.
  // Snapshot names of folders end in "/", so the filter removes the db folder itself along with
  // its files.
  Snapshot expected = snapshot(dir_ / "all");
  std::erase_if(expected,
                [](const auto& item) { return item.first.find("db/") != std::string::npos; });
  EXPECT_EQ(snapshot(dir_ / "packed"), expected);
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + target().string() + "'"), 0);
}

// RAR and 7z: listed, read, extracted and cut into pack archives like ZIP, on one thread.
TEST_F(ImportArchiveTest, RarAnd7zArchives) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"BP/", ""},
      {"BP/manifest.json", "{\"modules\": []}"},
      {"BP/scripts/", ""},
      {"BP/scripts/main.js", text_of(40000, 9)},
      {"RP/manifest.json", "{}"}};
  const std::pair<const char*, std::string> archives[] = {
      {"pack.rar", build_rar4(entries)}, {"pack.7z", build_7z(entries, dir_ / "scratch.7z")}};
  for (const auto& [file, bytes] : archives) {
    SCOPED_TRACE(file);
    const fs::path archive = dir_ / file;
    write_file(archive, bytes);
    // Only the presence of each name is required here, not the order or the count, unlike in the
    // ZIP listings.
    const Names names = listed(archive);
    for (const auto& [name, data] : entries) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    auto manifest = read_archive_entry(archive, "BP/manifest.json");
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    EXPECT_EQ(std::string(manifest.value().begin(), manifest.value().end()), "{\"modules\": []}");
    EXPECT_FALSE(read_archive_entry(archive, "BP/missing.json").ok());
    // The streaming reader kept between reads walks on, or starts again for an earlier name.
    expect_batch_reads_alone(archive, kEntryReadLimit,
                             {"BP/scripts/main.js", "RP/manifest.json", "BP/manifest.json",
                              "BP/missing.json", "BP/scripts/main.js", "BP/scripts/main.js"});

    const fs::path out = dir_ / (std::string(file) + "-out");
    ASSERT_TRUE(decompress_zip(archive, out, {}));
    EXPECT_EQ(read_file(out / "BP" / "scripts" / "main.js"), text_of(40000, 9));
    EXPECT_EQ(read_file(out / "RP" / "manifest.json"), "{}");

    // The second round writes over the pack archive of the first, so this also covers replacing an
    // existing target. As with ZIP, "BP/" itself gives no entry while its subfolder does.
    ASSERT_TRUE(pack("BP", {}, archive).ok());
    EXPECT_EQ(read_zip_entries(target()), (Snapshot{{"manifest.json", "{\"modules\": []}"},
                                                    {"scripts/", ""},
                                                    {"scripts/main.js", text_of(40000, 9)}}));
  }
}

}  // namespace
}  // namespace stowmark::archive
