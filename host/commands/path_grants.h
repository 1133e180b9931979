// Paths the user handed to the app in this run through native dialogs. A file or folder
// chosen in an open dialog becomes readable (with everything below a chosen folder); a path
// chosen in a save dialog becomes a permitted archive target. Grants last until exit.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace stowmark::commands {

class PathGrants {
 public:
  // Records a path chosen in an open dialog (stored normalised: absolute, resolved).
  void grant_read(const std::filesystem::path& chosen);
  // Records a path chosen in a save dialog.
  void grant_save_target(const std::filesystem::path& chosen);

  // True when `path` (normalised by the caller or here) is a granted file/folder or lies
  // below a granted folder.
  bool is_readable(const std::filesystem::path& path) const;
  // True when `path` is exactly a path returned by a save dialog in this run.
  bool is_save_target(const std::filesystem::path& path) const;
  // True when a path returned by a save dialog in this run lies directly in `folder` (the
  // folder the user picked to save into).
  bool holds_save_target(const std::filesystem::path& folder) const;

  void clear();

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> read_roots_;
  std::set<std::filesystem::path> save_targets_;
};

// The process-wide grants shared by the shell services and the command table.
PathGrants& path_grants();

}  // namespace stowmark::commands
