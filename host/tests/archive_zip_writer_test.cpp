// The ZIP writer's records: plain ZIP for ordinary archives, ZIP64 only where needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <unistd.h>

#include "archive/zip_writer.h"
#include "archive_test_support.h"
#include "support/tools.h"

namespace stowmark::archive {
namespace {

using archive_test::parse_zip;
using archive_test::read_file;
using archive_test::read_zip_entries;
using archive_test::TempDir;

struct Deflated {
  std::vector<uint8_t> data;
  uint32_t crc;
  uint64_t size;
};

Deflated deflate(const std::string& text) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  Deflated out;
  out.data.resize(libdeflate_deflate_compress_bound(c, text.size()));
  out.data.resize(
      libdeflate_deflate_compress(c, text.data(), text.size(), out.data.data(), out.data.size()));
  libdeflate_free_compressor(c);
  out.crc = libdeflate_crc32(0, text.data(), text.size());
  out.size = text.size();
  return out;
}

class ZipWriterTest : public ::testing::Test {
 protected:
  int open_archive() {
    fd_ = ::open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd_, 0);
    return fd_;
  }
  void close_archive() { ASSERT_EQ(::close(fd_), 0); }
  std::filesystem::path path() const { return dir_ / "out.zip"; }

  TempDir dir_;
  int fd_ = -1;
  const DosDateTime stamp_{(10 << 11) | (30 << 5) | 7, ((2025 - 1980) << 9) | (6 << 5) | 15};
};

TEST_F(ZipWriterTest, PlainArchiveWithModesFlagsAndOneTimeStamp) {
  ZipWriter writer(open_archive(), {stamp_, false});
  ASSERT_TRUE(writer.add_folder("textures/"));
  const Deflated a = deflate("hello hello hello");
  ASSERT_TRUE(writer.add_deflated("textures/a.txt", a.data, a.crc, a.size));
  const Deflated b = deflate("caf\xC3\xA9");
  ASSERT_TRUE(writer.add_deflated("caf\xC3\xA9.txt", b.data, b.crc, b.size));
  ASSERT_TRUE(writer.finish());
  close_archive();

  const auto parsed = parse_zip(read_file(path()));
  EXPECT_FALSE(parsed.zip64_end);
  ASSERT_EQ(parsed.entries.size(), 3u);
  const auto& folder = parsed.entries[0];
  EXPECT_EQ(folder.name, "textures/");
  EXPECT_EQ(folder.method, 0);
  EXPECT_EQ(folder.external_attributes >> 16, 040755u);
  EXPECT_EQ(folder.size, 0u);
  const auto& file = parsed.entries[1];
  EXPECT_EQ(file.method, 8);
  EXPECT_EQ(file.external_attributes >> 16, 0100644u);
  EXPECT_EQ(file.flags & (1 << 11), 0);
  EXPECT_EQ(parsed.entries[2].flags & (1 << 11), 1 << 11) << "UTF-8 names are flagged";
  for (const auto& entry : parsed.entries) {
    EXPECT_FALSE(entry.zip64_extra);
    EXPECT_EQ(entry.version_needed, 20);
    EXPECT_EQ(entry.made_by >> 8, 3) << "Unix";
    EXPECT_EQ(entry.dos_time, stamp_.time);
    EXPECT_EQ(entry.dos_date, stamp_.date);
  }
  const auto entries = read_zip_entries(path());
  EXPECT_EQ(entries.at("textures/a.txt"), "hello hello hello");
  EXPECT_EQ(entries.at("caf\xC3\xA9.txt"), "caf\xC3\xA9");
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + path().string() + "'"), 0);
}

TEST_F(ZipWriterTest, ForcedZip64LayoutIsReadable) {
  ZipWriter writer(open_archive(), {stamp_, true});
  ASSERT_TRUE(writer.add_folder("db/"));
  const Deflated a = deflate(std::string(100000, 'x'));
  ASSERT_TRUE(writer.add_deflated("db/a.ldb", a.data, a.crc, a.size));
  ASSERT_TRUE(writer.begin_streamed("db/b.ldb", 5));
  const Deflated b = deflate("12345");
  ASSERT_TRUE(writer.write_streamed(b.data));
  ASSERT_TRUE(writer.end_streamed(b.crc, b.size));
  ASSERT_TRUE(writer.finish());
  close_archive();

  const auto parsed = parse_zip(read_file(path()));
  EXPECT_TRUE(parsed.zip64_end);
  ASSERT_EQ(parsed.entries.size(), 3u);
  for (const auto& entry : parsed.entries) {
    EXPECT_TRUE(entry.zip64_extra);
    EXPECT_EQ(entry.version_needed, 45);
  }
  EXPECT_EQ(parsed.entries[1].size, 100000u);
  EXPECT_EQ(parsed.entries[2].size, 5u);
  const auto entries = read_zip_entries(path());
  EXPECT_EQ(entries.at("db/a.ldb"), std::string(100000, 'x'));
  EXPECT_EQ(entries.at("db/b.ldb"), "12345");
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + path().string() + "'"), 0);
}

TEST_F(ZipWriterTest, StreamedEntryGetsItsCrcAndSizesWrittenBack) {
  ZipWriter writer(open_archive(), {stamp_, false});
  // Large enough that the header has left the write buffer when it is patched.
  std::string text;
  for (int64_t i = 0; text.size() < (3u << 20); ++i) text += std::to_string(i * 7919) + ",";
  const Deflated whole = deflate(text);
  ASSERT_TRUE(writer.begin_streamed("big.txt", text.size()));
  ASSERT_TRUE(writer.write_streamed({whole.data.data(), whole.data.size() / 2}));
  ASSERT_TRUE(writer.write_streamed(
      {whole.data.data() + whole.data.size() / 2, whole.data.size() - whole.data.size() / 2}));
  ASSERT_TRUE(writer.end_streamed(whole.crc, whole.size));
  const Deflated small = deflate("after");
  ASSERT_TRUE(writer.add_deflated("after.txt", small.data, small.crc, small.size));
  ASSERT_TRUE(writer.finish());
  close_archive();

  const auto parsed = parse_zip(read_file(path()));
  EXPECT_FALSE(parsed.zip64_end);
  EXPECT_EQ(parsed.entries[0].crc32, whole.crc);
  EXPECT_EQ(parsed.entries[0].size, text.size());
  EXPECT_EQ(parsed.entries[0].compressed, whole.data.size());
  const auto entries = read_zip_entries(path());
  EXPECT_EQ(entries.at("big.txt"), text);
  EXPECT_EQ(entries.at("after.txt"), "after");
  ASSERT_TRUE(test_support::tool_installed("unzip"));
  EXPECT_EQ(archive_test::run_shell("unzip -tqq '" + path().string() + "'"), 0);
}

TEST_F(ZipWriterTest, MoreThan65534EntriesSwitchToZip64EndRecords) {
  ZipWriter writer(open_archive(), {stamp_, false});
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(writer.add_folder("d" + std::to_string(i) + "/"));
  ASSERT_TRUE(writer.finish());
  close_archive();
  const auto parsed = parse_zip(read_file(path()));
  EXPECT_TRUE(parsed.zip64_end);
  EXPECT_EQ(parsed.entries.size(), 65535u);
  for (const auto& entry : parsed.entries) EXPECT_FALSE(entry.zip64_extra);
  EXPECT_EQ(read_zip_entries(path()).size(), 65535u);
}

TEST_F(ZipWriterTest, OrdinaryEntryCountsStayPlain) {
  ZipWriter writer(open_archive(), {stamp_, false});
  for (int i = 0; i < 65534; ++i) ASSERT_TRUE(writer.add_folder("d" + std::to_string(i) + "/"));
  ASSERT_TRUE(writer.finish());
  close_archive();
  const auto parsed = parse_zip(read_file(path()));
  EXPECT_FALSE(parsed.zip64_end);
  EXPECT_EQ(parsed.entries.size(), 65534u);
}

TEST_F(ZipWriterTest, EmptyArchiveIsJustTheEndRecord) {
  ZipWriter writer(open_archive(), {stamp_, false});
  ASSERT_TRUE(writer.finish());
  close_archive();
  EXPECT_EQ(std::filesystem::file_size(path()), 22u);
  EXPECT_TRUE(parse_zip(read_file(path())).entries.empty());
}

TEST_F(ZipWriterTest, WriteFailuresAreReported) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  ZipWriter writer(fd, {stamp_, false});
  const Deflated a = deflate(std::string(3 << 20, 'a'));
  bool ok = writer.add_deflated("a", a.data, a.crc, a.size) && writer.finish();
  ::close(fd);
  EXPECT_FALSE(ok);
  EXPECT_NE(writer.error().find("cannot write"), std::string::npos) << writer.error();
}

}  // namespace
}  // namespace stowmark::archive
