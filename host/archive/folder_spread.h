// Hands out the files of an extraction or a copy to its writer threads so that the threads
// create their files in different folders.
//
// Creating a file takes its folder's lock for the time of the creation. With every thread
// taking the next file in order, all of them create in the same folder at once, and they mostly
// wait for one another: an extraction of a world-like tree (12,000 files in folders of up to
// 500) on 15 threads spent more than half of its processor time spinning on that lock, and past
// 8 threads it took no less time. Here a thread takes a whole folder, its files in order, and
// takes the next folder once it is done; when no folder is left to start, it helps the folder
// with the most files left, so a tree that is one large folder still gets every thread.
//
// Pure bookkeeping, safe to call from many threads: each thread keeps its own Cursor.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace stowmark::archive {

class FolderSpread {
 public:
  // `folder_of[k]` is the folder of file k, as any key: equal keys are one folder. Folders are
  // started in the order of their first file.
  template <typename Key = size_t>
  explicit FolderSpread(const std::vector<Key>& folder_of) {
    std::unordered_map<Key, size_t> group_of_folder;
    group_of_folder.reserve(folder_of.size());
    for (size_t k = 0; k < folder_of.size(); ++k) {
      auto [at, added] = group_of_folder.try_emplace(folder_of[k], groups_.size());
      if (added) groups_.push_back(std::make_unique<Group>());
      groups_[at->second]->files.push_back(k);
    }
  }

  // Files by the folder they lie in: `files[k]` is the path of file k.
  static FolderSpread by_parent(const std::vector<const std::filesystem::path*>& files);

  struct Cursor {
    size_t group = static_cast<size_t>(-1);
  };

  // The next file for the thread that holds `cursor`, or nothing once every file was handed
  // out. Every file is handed out exactly once, and a folder's files in their order.
  std::optional<size_t> next(Cursor& cursor);

 private:
  struct Group {
    std::vector<size_t> files;
    std::atomic<size_t> taken{0};
  };

  std::vector<std::unique_ptr<Group>> groups_;  // in the order of their first file
  std::atomic<size_t> started_{0};
};

}  // namespace stowmark::archive
