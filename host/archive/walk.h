// One depth-first walk of a folder tree, shared by the packer and the folder copy so both see
// a tree alike: entries in the order the file system returns them, a folder before its
// content, symbolic links to files followed, symbolic links to folders never entered (they are
// left out with a line on standard error, as is anything that is neither a file nor a
// folder). What is left out by name, and which names refuse the whole walk, is the caller's
// policy; the walker reports failures as values and the caller words them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowmark::archive {

struct WalkEntry {
  std::string path;      // on disk
  std::string relative;  // below the root, "/" between segments, a trailing "/" for folders
  bool folder = false;
  uint64_t size = 0;  // files only
  // The last change of a file's content, in nanoseconds since the epoch (files only): with the
  // size, what tells whether a file changed between two walks.
  int64_t modified_ns = 0;
  bool operator==(const WalkEntry&) const = default;
};

struct WalkPolicy {
  // Consulted before an entry is examined: true leaves it out unread.
  std::function<bool(std::string_view name)> leave_out_name;
  // Consulted once the entry is examined (`st` describes the link's target for links).
  std::function<bool(std::string_view name, bool folder, const struct stat& st)> leave_out;
  // Consulted for each kept entry: true stops the walk with WalkFailure::kRefused.
  std::function<bool(std::string_view name)> refuse_name;
  // A folder below the root that vanishes between being listed and being read counts as
  // empty instead of failing the walk.
  bool vanished_folders_ok = false;
};

enum class WalkFailure {
  kListFolder,  // a folder could not be opened or read
  kExamine,     // an entry could not be examined
  kFollowLink,  // a symbolic link's target could not be examined (a dangling link)
  kRefused,     // refuse_name said so
};

struct WalkError {
  WalkFailure failure;
  std::string path;  // the folder or entry on disk
  int error = 0;     // errno, 0 for kRefused
};

// Appends the tree under `root` to `out`; the error that stopped it, if any.
std::optional<WalkError> walk_tree(const std::string& root, const WalkPolicy& policy,
                                   std::vector<WalkEntry>& out);

}  // namespace stowmark::archive
