// An archive's entries as the page sees them during import: their names (decoded exactly as
// extraction decodes them, by the same ZipReader), and the bytes of one entry on request, so
// that the page never holds an archive.
//
// For a ZIP archive the ZipReader's entries are paired with the records of our own directory
// reader (raw_zip.h), which knows the order of the central directory and where each entry's
// compressed bytes lie. libarchive hands out the entries in the order of their local headers,
// dropping a record that shares its header with an earlier one; the pairing follows that rule
// and is checked entry by entry (sizes, and names when they are plain ASCII). When the two
// readers disagree, the pairing is dropped: the entries are then in the reader's order and
// carry no raw record, which only costs the raw copy (pack_archive.h recompresses instead).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/raw_zip.h"
#include "archive/zip_reader.h"
#include "base/result.h"
#include "io/unique_fd.h"

struct libdeflate_decompressor;

namespace stowmark::archive {

struct ArchiveEntry {
  std::string name;  // UTF-8, "/" separators, folders with a trailing "/"
  bool folder = false;
  bool symlink = false;
  int64_t size = -1;        // uncompressed, when known
  int64_t mtime = 0;        // seconds since the Unix epoch, 0 when unknown
  size_t reader_index = 0;  // the ZipReader's index of the entry
  // ZIP: the entry's central directory record and where its compressed bytes start.
  std::optional<RawZipRecord> raw;
  uint64_t data_offset = 0;
};

struct ArchiveListing {
  ZipReader::Format format = ZipReader::Format::kZip;
  // Central directory order when every entry was paired, else the reader's order. Entries
  // whose header cannot be read are left out.
  std::vector<ArchiveEntry> entries;
  bool paired = false;
  size_t unreadable = 0;  // entries whose header could not be read
};

// Lists the archive at `path` (ZIP, RAR or 7z). Fails when it cannot be opened or read.
Result<ArchiveListing> list_archive(const std::filesystem::path& path);

// The same, kept for the archive listed last while its file is unchanged (same file, size and
// modification time): the listing and the reads of one import share one walk of the archive.
Result<std::shared_ptr<const ArchiveListing>> list_archive_cached(
    const std::filesystem::path& path);

// The cached listing of `path` when list_archive_cached holds it and the file is unchanged;
// nullptr otherwise (nothing is read but the file's status).
std::shared_ptr<const ArchiveListing> cached_listing(const std::filesystem::path& path);

// The largest entry read_archive_entry hands out: the page asks for manifests, texts and
// images, never for a world's data.
constexpr uint64_t kEntryReadLimit = uint64_t{64} << 20;

// The uncompressed bytes of the entry named `name` (the last one of that name, as extraction
// keeps the last). Fails with a text containing "not found" when there is no such entry, when
// the entry is larger than `limit` bytes (the message names the limit), and when its data
// cannot be read or fails its CRC check.
Result<std::vector<uint8_t>> read_archive_entry(const std::filesystem::path& path,
                                                std::string_view name,
                                                uint64_t limit = kEntryReadLimit);

class WholeEntryReader;

// Reads many entries of one archive as read_archive_entry reads one, with the same messages:
// the archive is listed (or its cached listing taken) once, each name is found through one
// index, and entries read whole share one open file, one decompressor and its buffers. One
// reader belongs to one thread.
class ArchiveEntryReader {
 public:
  explicit ArchiveEntryReader(std::filesystem::path path, uint64_t limit = kEntryReadLimit);
  ~ArchiveEntryReader();
  ArchiveEntryReader(const ArchiveEntryReader&) = delete;
  ArchiveEntryReader& operator=(const ArchiveEntryReader&) = delete;

  Result<std::vector<uint8_t>> read(std::string_view name);

 private:
  const ArchiveEntry* find(std::string_view name);

  std::filesystem::path path_;
  uint64_t limit_;
  std::shared_ptr<const ArchiveListing> listing_;  // null when listing failed
  std::string listing_error_;
  size_t finds_ = 0;
  std::unordered_map<std::string_view, size_t> last_of_name_;  // names point into listing_
  std::unique_ptr<WholeEntryReader> whole_;                    // opened at the first whole read
  std::unique_ptr<ZipReader> stream_;  // the streaming reader, kept between reads
  size_t stream_next_ = 0;             // the index of the entry stream_ hands out next
};

// Shared by the listing and the fuzz target: pairs the reader's entries (in its order, with
// their reader_index set) with the directory's records. True, with each entry's raw record
// and data offset set and the entries put in directory order, when every entry found its
// record; false, with the entries untouched, otherwise.
bool pair_with_directory(std::vector<ArchiveEntry>& entries, ByteSource& source,
                         const std::vector<RawZipRecord>& records);

// Reads stored and DEFLATE entries whole from where the directory says their data lies, inflated
// at once by libdeflate (about twice the speed of a streaming inflate) and checked against the
// record's size and CRC-32. An entry that inflates past its declared size is refused with "more
// data than the archive declares". One reader belongs to one thread; its buffers are reused
// from entry to entry, so a reader holds about twice the largest entry it has read.
class WholeEntryReader {
 public:
  explicit WholeEntryReader(const std::filesystem::path& archive);
  ~WholeEntryReader();
  WholeEntryReader(const WholeEntryReader&) = delete;
  WholeEntryReader& operator=(const WholeEntryReader&) = delete;

  // Whether `entry` can be read so: it has its directory record (a paired listing), is stored or
  // DEFLATE, is not encrypted, and neither of its sizes exceeds `limit`.
  static bool can_read(const ArchiveEntry& entry, uint64_t limit);

  // The bytes of the entry whose record is `raw` and whose data starts at `data_offset`, valid
  // until the next read; on failure nothing, and `reason` says why.
  std::optional<std::span<const uint8_t>> read(const RawZipRecord& raw, uint64_t data_offset,
                                               std::string& reason);

 private:
  io::UniqueFd fd_;
  int open_errno_ = 0;  // why fd_ could not be opened
  uint64_t size_ = 0;
  ::libdeflate_decompressor* decompressor_ = nullptr;
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> plain_;
};

// "12 MiB" and the like, for messages.
std::string describe_size(uint64_t bytes);

}  // namespace stowmark::archive
