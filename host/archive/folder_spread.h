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
  // `folder_of[k]` is the folder of file k, as any number: equal numbers are one folder.
  // Folders are started in the order of their first file.
  explicit FolderSpread(const std::vector<size_t>& folder_of);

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

// Numbers folders for FolderSpread: the files of one parent folder get one number.
class FolderNumbers {
 public:
  size_t of_parent(const std::filesystem::path& file) {
    return numbers_.try_emplace(file.parent_path().string(), numbers_.size()).first->second;
  }

 private:
  std::unordered_map<std::string, size_t> numbers_;
};

}  // namespace stowmark::archive
