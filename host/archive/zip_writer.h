// Writes the records of a ZIP archive to a file descriptor, in the order the entries are
// added. Entries carry Unix modes (files 0100644, folders 040755) and the writer's MS-DOS time
// stamp unless an entry brings its own. ZIP64 records appear only where a size, an offset or
// the entry count needs them, so ordinary archives stay plain ZIP.
//
// Raw entries carry compressed data taken as it is from another archive (stored or DEFLATE),
// with that archive's CRC, sizes and time stamp: nothing is decompressed or checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/names.h"

namespace stowmark::archive {

class ZipWriter {
 public:
  struct Options {
    DosDateTime stamp;
    // Writes every ZIP64 record even when nothing needs it (lets tests exercise the
    // ZIP64 layout on small archives).
    bool force_zip64 = false;
    // Flags every name as UTF-8, ASCII ones too (otherwise only names with other characters).
    bool utf8_names = false;
  };

  // `fd` stays owned by the caller; writing starts at its current offset, taken as 0.
  ZipWriter(int fd, Options options);
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A folder entry: stored, no data. `name` ends with "/".
  bool add_folder(std::string_view name, std::optional<DosDateTime> stamp = std::nullopt);

  // A file entry whose raw DEFLATE stream is complete.
  bool add_deflated(std::string_view name, std::span<const uint8_t> deflated, uint32_t crc32,
                    uint64_t size);

  // A file entry written while it is compressed. `size_hint` (the size the file had when it
  // was listed) decides whether the local header carries ZIP64 sizes; the real CRC and sizes
  // are written back into the header by end_streamed.
  bool begin_streamed(std::string_view name, uint64_t size_hint,
                      std::optional<DosDateTime> stamp = std::nullopt);
  bool write_streamed(std::span<const uint8_t> deflated);
  bool end_streamed(uint32_t crc32, uint64_t size);

  // A file entry whose compressed data is copied from another archive: its header is written
  // whole from `entry`, then exactly `entry.compressed` bytes follow through write_streamed(),
  // and end_raw() checks that they all came.
  struct RawEntry {
    std::string_view name;
    uint16_t method = 0;  // 0 (stored) or 8 (DEFLATE)
    uint32_t crc32 = 0;
    uint64_t compressed = 0;
    uint64_t size = 0;
    DosDateTime stamp;
  };
  bool begin_raw(const RawEntry& entry);
  bool end_raw();

  // Writes the central directory and the end records and flushes everything to the fd.
  bool finish();

  // The reason of the first failure, for messages.
  const std::string& error() const { return error_; }
  uint64_t offset() const { return offset_; }
  size_t entry_count() const { return entries_.size(); }

  // Largest DEFLATE stream the writer's callers should expect from `size` input bytes
  // (stored blocks included); used for the ZIP64 decision of streamed entries.
  static uint64_t deflate_bound(uint64_t size);

 private:
  struct Entry {
    std::string name;
    uint32_t crc32 = 0;
    uint64_t compressed = 0;
    uint64_t size = 0;
    uint64_t header_offset = 0;
    bool folder = false;
    bool zip64_local = false;
    uint16_t method = 8;
    DosDateTime stamp;
  };

  // An entry of `name` with the writer's defaults.
  Entry make_entry(std::string_view name, const std::optional<DosDateTime>& stamp) const;
  uint16_t name_flags(const std::string& name) const;

  bool write_local_header(const Entry& entry);
  bool append(const void* data, size_t size);
  bool flush();
  bool fail(std::string message);

  int fd_;
  Options options_;
  std::vector<uint8_t> buffer_;
  uint64_t offset_ = 0;  // bytes handed to append() so far
  std::vector<Entry> entries_;
  bool streaming_ = false;
  bool raw_ = false;           // the streamed entry is a raw one
  uint64_t expected_raw_ = 0;  // the compressed size its header declares
  std::string error_;
};

}  // namespace stowmark::archive
