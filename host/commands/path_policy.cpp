#include "commands/path_policy.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "commands/archive/report.h"
#include "shell/path_grants.h"

namespace stowmark::commands {

namespace {

namespace fs = std::filesystem;

bool refuse(const std::string& line) {
  archive::print_err("Refused: " + line);
  return false;
}

// The normalised Projects folder, or nothing when the data folder is unknown.
std::optional<fs::path> projects_folder(const fs::path& app_data_dir) {
  if (app_data_dir.empty() || !app_data_dir.is_absolute()) return std::nullopt;
  return shell::normalize_path(app_data_dir / "Projects");
}

bool strictly_inside(const fs::path& normal, const fs::path& root) {
  return normal != root && shell::is_within(normal, root);
}

// Checks the page's path: absolute and strictly inside Projects.
bool inside_projects(const fs::path& app_data_dir, const fs::path& path, const char* what) {
  if (path.empty() || !path.is_absolute()) {
    return refuse(std::string(what) + " \"" + path.string() + "\" is not an absolute path");
  }
  const auto projects = projects_folder(app_data_dir);
  if (!projects) return refuse(std::string(what) + " " + path.string() + ": no data folder");
  if (!strictly_inside(shell::normalize_path(path), *projects)) {
    return refuse(std::string(what) + " " + path.string() + " lies outside " + projects->string());
  }
  return true;
}

}  // namespace

bool page_may_write_into(const fs::path& app_data_dir, const fs::path& target) {
  return inside_projects(app_data_dir, target, "destination");
}

bool page_may_delete(const fs::path& app_data_dir, const fs::path& file) {
  if (!inside_projects(app_data_dir, file, "deletion of")) return false;
  struct stat st {};
  const fs::path normal = shell::normalize_path(file);
  if (::lstat(normal.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return refuse("deletion of " + file.string() + ": it is a folder");
  }
  return true;
}

bool page_may_read_source(const fs::path& app_data_dir, const fs::path& source) {
  if (source.empty() || !source.is_absolute()) {
    return refuse("source \"" + source.string() + "\" is not an absolute path");
  }
  const fs::path normal = shell::normalize_path(source);
  if (const auto projects = projects_folder(app_data_dir)) {
    if (strictly_inside(normal, *projects)) return true;
  }
  if (shell::path_grants().is_readable(normal)) return true;
  return refuse("source " + source.string() +
                " lies outside the projects folder and was not chosen in a dialog");
}

bool page_may_write_archive(const fs::path& final_file_path) {
  if (final_file_path.empty() || !final_file_path.is_absolute()) {
    return refuse("archive \"" + final_file_path.string() + "\" is not an absolute path");
  }
  if (shell::path_grants().is_save_target(final_file_path)) return true;
  return refuse("archive " + final_file_path.string() +
                " was not chosen in a save dialog in this run");
}

}  // namespace stowmark::commands
