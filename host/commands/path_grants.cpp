#include "shell/path_grants.h"

#include <system_error>

namespace stowmark::shell {

namespace fs = std::filesystem;

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

fs::path normalize_path(const fs::path& path) {
  if (holds_nul(path.native())) return {};
  std::error_code ec;
  fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
  if (ec) absolute = path;
  // weakly_canonical resolves the existing prefix (symlinks, "..") and keeps the rest lexical.
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec) resolved = absolute.lexically_normal();
  // A trailing separator leaves an empty last component; drop it so comparisons hold.
  if (!resolved.empty() && resolved.filename().empty() && resolved != resolved.root_path()) {
    resolved = resolved.parent_path();
  }
  return resolved;
}

bool is_within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

void PathGrants::grant_read(const fs::path& chosen) {
  const fs::path normal = normalize_path(chosen);
  if (normal.empty()) return;  // an empty root would hold every path
  std::lock_guard lock(mutex_);
  read_roots_.insert(normal);
}

void PathGrants::grant_save_target(const fs::path& chosen) {
  const fs::path normal = normalize_path(chosen);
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

void PathGrants::clear() {
  std::lock_guard lock(mutex_);
  read_roots_.clear();
  save_targets_.clear();
}

PathGrants& path_grants() {
  static PathGrants grants;
  return grants;
}

}  // namespace stowmark::shell
