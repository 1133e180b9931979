/*
 * Threads claim work by bumping atomic counters instead of taking a mutex: one counter starts
 * folders, and each folder has its own for dealing out its files. A thread stays on the folder in
 * its cursor until that runs dry.
 */
#include "archive/folder_spread.h"

namespace stowmark::archive {

FolderSpread FolderSpread::by_parent(const std::vector<const std::filesystem::path*>& files) {
  std::vector<std::string> parents;
  parents.reserve(files.size());
  for (const auto* file : files) parents.push_back(file->parent_path().string());
  return FolderSpread(parents);
}

std::optional<size_t> FolderSpread::next(Cursor& cursor) {
  while (true) {
    if (cursor.group < groups_.size()) {
      Group& group = *groups_[cursor.group];
      // Threads racing for the last file can push the count past the size; the losers move on.
      const size_t k = group.taken.fetch_add(1);
      if (k < group.files.size()) return group.files[k];
      cursor.group = static_cast<size_t>(-1);
    }
    const size_t fresh = started_.fetch_add(1);
    if (fresh < groups_.size()) {
      cursor.group = fresh;
      continue;
    }
    // Every folder has been started: help the one with the most files left.
    size_t best = groups_.size(), most = 0;
    // Since the count can exceed the size, it is compared before the unsigned subtraction, which
    // would wrap.
    for (size_t g = 0; g < groups_.size(); ++g) {
      const size_t taken = groups_[g]->taken.load();
      const size_t size = groups_[g]->files.size();
      if (taken < size && size - taken > most) {
        most = size - taken;
        best = g;
      }
    }
    if (best == groups_.size()) return std::nullopt;
    cursor.group = best;
  }
}

}  // namespace stowmark::archive
