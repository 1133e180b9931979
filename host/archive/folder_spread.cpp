#include "archive/folder_spread.h"

#include <unordered_map>

namespace stowmark::archive {

FolderSpread::FolderSpread(const std::vector<size_t>& folder_of) {
  std::unordered_map<size_t, size_t> group_of_folder;
  group_of_folder.reserve(folder_of.size());
  for (size_t k = 0; k < folder_of.size(); ++k) {
    auto [at, added] = group_of_folder.try_emplace(folder_of[k], groups_.size());
    if (added) groups_.push_back(std::make_unique<Group>());
    groups_[at->second]->files.push_back(k);
  }
}

std::optional<size_t> FolderSpread::next(Cursor& cursor) {
  while (true) {
    if (cursor.group < groups_.size()) {
      Group& group = *groups_[cursor.group];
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
