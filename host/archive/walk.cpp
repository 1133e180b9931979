/*
 * Two methods call each other to turn a folder tree into a flat list: walk opens and closes a
 * directory, while walk_open filters its entries, appends the kept ones and hands subfolders back
 * to walk. The first error passes up unchanged through every level. Entries appended before it
 * stay in the caller's vector.
 */
#include "archive/walk.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include "archive/report.h"
#include "io/file_stamp.h"

namespace stowmark::archive {

namespace {

std::string join_path(const std::string& dir, const char* name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

class Walker {
 public:
  Walker(const WalkPolicy& policy, std::vector<WalkEntry>& out) : policy_(policy), out_(out) {}

  std::optional<WalkError> walk(const std::string& dir_path, const std::string& prefix, bool top) {
    DIR* dir = ::opendir(dir_path.c_str());
    if (dir == nullptr) {
      // The root is excluded, so a missing root is an error even under this policy.
      if (!top && errno == ENOENT && policy_.vanished_folders_ok) return std::nullopt;
      return WalkError{WalkFailure::kListFolder, dir_path, errno};
    }
    auto failure = walk_open(dir, dir_path, prefix);
    ::closedir(dir);
    return failure;
  }

 private:
  std::optional<WalkError> walk_open(DIR* dir, const std::string& dir_path,
                                     const std::string& prefix) {
    const int dir_fd = ::dirfd(dir);
    while (true) {
      // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
      // them apart.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) return WalkError{WalkFailure::kListFolder, dir_path, errno};
        return std::nullopt;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (policy_.leave_out_name && policy_.leave_out_name(name)) continue;

      const std::string full = join_path(dir_path, entry->d_name);
      struct stat st {};
      if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return WalkError{WalkFailure::kExamine, full, errno};
      }
      const bool link = S_ISLNK(st.st_mode);
      // Overwrites the link's own data, so the type, size and time used below are the target's. A
      // dangling link fails the walk unless leave_out_name dropped it earlier.
      if (link && ::fstatat(dir_fd, entry->d_name, &st, 0) != 0) {
        return WalkError{WalkFailure::kFollowLink, full, errno};
      }
      const bool folder = S_ISDIR(st.st_mode);
      // Runs before the skip messages, so entries the policy drops cause no output.
      if (policy_.leave_out && policy_.leave_out(name, folder, st)) continue;
      if (folder && link) {
        print_err("Skipping symbolic link to a folder: " + full);
        continue;
      }
      if (!folder && !S_ISREG(st.st_mode)) {
        print_err("Skipping " + full + ": not a regular file or folder");
        continue;
      }
      if (policy_.refuse_name && policy_.refuse_name(name)) {
        return WalkError{WalkFailure::kRefused, full, 0};
      }

      const std::string relative = prefix + entry->d_name;
      if (folder) {
        // With prefix "a/", folder "b" is recorded as "a/b/", which becomes the prefix for its
        // content.
        out_.push_back(WalkEntry{full, relative + "/", true, 0, 0});
        if (auto failure = walk(full, relative + "/", false)) return failure;
      } else {
        out_.push_back(WalkEntry{full, relative, false, static_cast<uint64_t>(st.st_size),
                                 io::modified_ns(st)});
      }
    }
  }

  const WalkPolicy& policy_;
  std::vector<WalkEntry>& out_;
};

}  // namespace

std::optional<WalkError> walk_tree(const std::string& root, const WalkPolicy& policy,
                                   std::vector<WalkEntry>& out) {
  return Walker(policy, out).walk(root, "", true);
}

}  // namespace stowmark::archive
