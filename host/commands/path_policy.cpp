/*
 * Judges paths by normalising them first and comparing afterwards. `normal_absolute` rejects
 * malformed input, `inside_projects` adds the location test, and the public checks build on these
 * two, with `path_grants()` consulted for what the user chose in dialogs. Refusals are reported
 * where they are found, so callers pass an empty result on without printing again.
 */
#include "commands/path_policy.h"

#include <sys/stat.h>

#include <string>

#include "archive/report.h"
#include "commands/path_grants.h"
#include "io/paths.h"

namespace stowmark::commands {

namespace {

namespace fs = std::filesystem;

// Returns `nullopt_t`, so a check can report and refuse in one return statement.
std::nullopt_t refuse(const std::string& line) {
  archive::print_err("Refused: " + line);
  return std::nullopt;
}

// The normalised Projects folder, or nothing when the data folder is unknown.
std::optional<fs::path> projects_folder(const fs::path& app_data_dir) {
  if (app_data_dir.empty() || !app_data_dir.is_absolute()) return std::nullopt;
  return io::normalize_path(app_data_dir / "Projects");
}

// Excludes the root itself; otherwise a job could name the whole Projects folder as its target.
bool strictly_inside(const fs::path& normal, const fs::path& root) {
  return normal != root && io::is_within(normal, root);
}

// The normalised form of an absolute path without NUL bytes; refuses anything else.
std::optional<fs::path> normal_absolute(const fs::path& path, const std::string& what) {
  // Comes first because C file calls stop at a NUL and would see a shorter path than the one
  // compared here.
  if (io::holds_nul(path.native())) return refuse(what + " holds a NUL byte");
  if (path.empty() || !path.is_absolute()) {
    return refuse(what + " \"" + path.string() + "\" is not an absolute path");
  }
  return io::normalize_path(path);
}

// Checks the page's path: absolute and strictly inside Projects.
std::optional<fs::path> inside_projects(const fs::path& app_data_dir, const fs::path& path,
                                        const std::string& what) {
  const auto normal = normal_absolute(path, what);
  if (!normal) return std::nullopt;
  const auto projects = projects_folder(app_data_dir);
  if (!projects) return refuse(what + " " + path.string() + ": no data folder");
  // Works on the resolved form: /d/Projects/p/../../x has become /d/x and is refused, though its
  // text begins with the Projects folder.
  if (!strictly_inside(*normal, *projects)) {
    return refuse(what + " " + path.string() + " lies outside " + projects->string());
  }
  return normal;
}

}  // namespace

std::optional<fs::path> checked_destination(const fs::path& app_data_dir, const fs::path& target) {
  return inside_projects(app_data_dir, target, "destination");
}

std::optional<fs::path> checked_deletion(const fs::path& app_data_dir, const fs::path& file) {
  const auto normal = inside_projects(app_data_dir, file, "deletion of");
  if (!normal) return std::nullopt;
  struct stat st {};
  // A path that does not exist passes, as `lstat` fails; only an existing folder is refused.
  // `lstat` does not follow a link in the last place.
  if (::lstat(normal->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return refuse("deletion of " + file.string() + ": it is a folder");
  }
  return normal;
}

std::optional<fs::path> checked_source(const fs::path& app_data_dir, const fs::path& source) {
  const auto normal = normal_absolute(source, "source");
  if (!normal) return std::nullopt;
  // An unknown data folder is no refusal here: the grants below can still allow the source. The
  // Projects folder itself also needs a grant, since the test is strict.
  if (const auto projects = projects_folder(app_data_dir)) {
    if (strictly_inside(*normal, *projects)) return normal;
  }
  if (path_grants().is_readable(*normal)) return normal;
  return refuse("source " + source.string() +
                " lies outside the projects folder and was not chosen in a dialog");
}

// Takes no data folder because location does not count: even a path inside Projects is refused
// unless a save dialog returned it.
std::optional<fs::path> checked_archive_target(const fs::path& final_file_path) {
  const auto normal = normal_absolute(final_file_path, "archive");
  if (!normal) return std::nullopt;
  if (path_grants().is_save_target(*normal)) return normal;
  return refuse("archive " + final_file_path.string() +
                " was not chosen in a save dialog in this run");
}

}  // namespace stowmark::commands
