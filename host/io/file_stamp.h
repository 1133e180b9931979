// What tells a file apart from the same path changed: its device, inode, size and last content
// change. Shared by what keeps work done on a file for later (the archive listing cache, the
// staged import content) and by the tree walk that notes each file's change time, so that all
// compare files alike.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace stowmark::io {

// The last change of the content `st` describes, in nanoseconds since the epoch.
inline int64_t modified_ns(const struct stat& st) {
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;

  static FileStamp of(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, io::modified_ns(st)};
  }
};

// The stamp of the file at `path` (links followed), or nothing when it cannot be examined.
inline std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp::of(st);
}

}  // namespace stowmark::io
