/*
 * Keeps two sets of normalised paths behind one mutex: roots that open reading for everything
 * below them, and save targets that match only exactly. Queries normalise their argument the same
 * way, so different spellings of one path compare equal.
 */
#include "commands/path_grants.h"

#include "io/paths.h"

namespace stowmark::commands {

namespace fs = std::filesystem;
using io::is_within;
using io::normalize_path;

void PathGrants::grant_read(const fs::path& chosen) {
  const fs::path normal = normalize_path(chosen);
  if (normal.empty()) return;  // an empty root would hold every path
  std::lock_guard lock(mutex_);
  read_roots_.insert(normal);
}

void PathGrants::grant_save_target(const fs::path& chosen) {
  const fs::path normal = normalize_path(chosen);
  // An empty entry would let `is_save_target` accept a path that normalises to nothing.
  if (normal.empty()) return;
  std::lock_guard lock(mutex_);
  save_targets_.insert(normal);
}

bool PathGrants::is_readable(const fs::path& path) const {
  const fs::path normal = normalize_path(path);
  std::lock_guard lock(mutex_);
  for (const auto& root : read_roots_) {
    if (is_within(normal, root)) return true;
  }
  return false;
}

bool PathGrants::is_save_target(const fs::path& path) const {
  const fs::path normal = normalize_path(path);
  std::lock_guard lock(mutex_);
  return save_targets_.count(normal) > 0;
}

bool PathGrants::holds_save_target(const fs::path& folder) const {
  const fs::path normal = normalize_path(folder);
  if (normal.empty()) return false;
  std::lock_guard lock(mutex_);
  for (const auto& target : save_targets_) {
    // Only the direct parent counts: a target /out/a/x.zip vouches for /out/a, not for /out.
    if (target.parent_path() == normal) return true;
  }
  return false;
}

void PathGrants::clear() {
  std::lock_guard lock(mutex_);
  read_roots_.clear();
  save_targets_.clear();
}

PathGrants& path_grants() {
  // Built on the first call, which C++ makes safe across threads.
  static PathGrants grants;
  return grants;
}

}  // namespace stowmark::commands
