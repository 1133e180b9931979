// Reads ZIP archives (untrusted input) through libarchive's seekable ZIP reader: the central
// directory is authoritative, entries may be stored or compressed with DEFLATE, bzip2, LZMA,
// XZ or Zstandard, ZIP64 archives are read, and names are decoded as UTF-8 when the entry is
// flagged so, else as code page 437. Entries come in the order of their local headers, which is
// the directory's order in every archive written front to back. One reader belongs to one
// thread at a time; several readers may read the same file at once.
//
// A file that starts like a RAR (4 or 5) or 7z archive is read as one, through libarchive's
// readers of those formats; their entries can only be read in sequence (a solid archive
// decompresses everything before an entry to reach it), so callers read them on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct archive;
struct archive_entry;

namespace stowmark::archive {

struct ZipEntryInfo {
  size_t index = 0;  // position among the archive's entries, from 0
  std::string name;  // UTF-8, "/" separators, as stored (a trailing "/" marks a folder)
  bool folder = false;
  bool symlink = false;
  int64_t size = -1;  // uncompressed size when known
  int64_t mtime = 0;  // modification time, seconds since the Unix epoch (0 when unknown)
};

class ZipReader {
 public:
  enum class Next { kEntry, kEnd, kUnreadable, kFatal };
  enum class Format { kZip, kRar, kSevenZip };

  // nullptr with `error` set when the file cannot be opened or is not a ZIP, RAR or 7z archive.
  static std::unique_ptr<ZipReader> open_file(const std::string& path, std::string& error);
  // The format open_file would take the file for, by its first bytes alone; nothing when the
  // file cannot be opened.
  static std::optional<Format> format_of_file(const std::string& path);
  // Reads an archive held in memory (the fuzz target); `data` must outlive the reader.
  static std::unique_ptr<ZipReader> open_memory(const void* data, size_t size, std::string& error);

  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Moves to the next entry. kUnreadable: this entry's header could not be read (it still
  // takes its index); kFatal: the archive cannot be read further.
  Next next(ZipEntryInfo& info);

  // Streams the current entry's uncompressed data to `sink`, which returns false to stop.
  // False when the data cannot be read or fails its check (CRC), with `error` set; a stop by
  // the sink returns false with `error` empty.
  bool read_data(const std::function<bool(const void* data, size_t size)>& sink,
                 std::string& error);

  std::string error_text() const;

  // The format found when the file was opened (open_memory reads ZIP only).
  Format format() const { return format_; }

 private:
  struct FileSource;
  ZipReader();
  bool start(Format format, std::string& error);

  struct ::archive* archive_ = nullptr;
  std::unique_ptr<FileSource> source_;
  // libarchive does not recognise an archive without entries; such an archive is read here.
  bool empty_ = false;
  size_t index_ = 0;
  bool started_ = false;
  Format format_ = Format::kZip;
};

}  // namespace stowmark::archive
