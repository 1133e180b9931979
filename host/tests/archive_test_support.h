// Helpers for the archive tests: temporary folders, file snapshots, a builder of raw ZIP
// archives (any method, flag, name bytes or ZIP64 layout) and a parser of the records our
// writer produces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stowmark::archive_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& child) const { return path_ / child; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& content);
std::string read_file(const fs::path& path);

// Every file and folder below `root`: relative path ("/" separators, folders with a trailing
// "/") to content (empty for folders).
std::map<std::string, std::string> snapshot(const fs::path& root);

// Copies the shared fixtures (or one part of them) into `to`, writable.
fs::path copy_fixture(const std::string& relative, const fs::path& to);
fs::path fixtures_dir();

// ZIP compression methods.
enum Method : uint16_t {
  kStored = 0,
  kDeflate = 8,
  kBzip2 = 12,
  kLzma = 14,
  kZstd = 93,
  kXz = 95,
};

// Compressed form of `data` as a ZIP entry of that method carries it.
std::string compress_for_zip(Method method, const std::string& data);

struct RawEntry {
  std::string name;  // the stored bytes
  std::string data;  // uncompressed content
  Method method = kDeflate;
  bool utf8_flag = false;
  bool zip64 = false;  // ZIP64 extra fields in both headers
  std::optional<uint32_t> crc_override = std::nullopt;
  std::optional<uint16_t> method_override =
      std::nullopt;  // stored in the headers in place of `method`
  // The uncompressed size the headers declare, in place of the data's own.
  std::optional<uint64_t> size_override = std::nullopt;
};

// A whole archive; `zip64_end` adds the ZIP64 end records.
std::string build_zip(const std::vector<RawEntry>& entries, bool zip64_end = false);

// The central directory of an archive, as written.
struct CentralRecord {
  std::string name;
  uint16_t made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc32 = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  uint32_t external_attributes = 0;
  uint64_t header_offset = 0;
  bool zip64_extra = false;
};
struct ParsedZip {
  std::vector<CentralRecord> entries;
  bool zip64_end = false;
  uint64_t central_offset = 0;
};
// Throws std::runtime_error on anything it does not understand.
ParsedZip parse_zip(const std::string& bytes);

// Entries as libarchive reads them back through our reader: name to content ("" for
// folders; folders keep their trailing "/"). Fails the current test on read errors.
std::map<std::string, std::string> read_zip_entries(const fs::path& archive);

// Runs a shell command; its exit status.
int run_shell(const std::string& command);

// A symbolic link whose target exists but cannot be read (reads fail with EIO), for
// failure tests that must also work as root.
void make_unreadable_file(const fs::path& link);

}  // namespace stowmark::archive_test
