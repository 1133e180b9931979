/*
 * Opens a folder by resolving and judging the requested path, finding an opener on PATH and
 * running it as a child process. `show_folder` chains these steps and hands the opener the
 * resolved folder, not the string it was given. It blocks until the opener exits.
 */
#include "commands/show_folder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "io/paths.h"

extern char** environ;

namespace stowmark {
namespace {

// Compares whole components rather than text, so /data/app2 is not inside /data/app. For
// /data/app/x the component x is left over and the answer is true; for /data/app nothing is left
// and it is false.
bool is_inside(const std::filesystem::path& child, const std::filesystem::path& parent) {
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    if (p->empty()) continue;  // the empty last element of a parent with a trailing slash
    if (c == child.end() || *c != *p) return false;
  }
  // Strictly inside: at least one more non-empty component.
  for (; c != child.end(); ++c) {
    if (!c->empty()) return true;
  }
  return false;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (true) {
    const auto colon = rest.find(':');
    // At the last entry `colon` is npos and `substr` takes all that remains, so that entry is
    // still tested before the loop ends.
    const std::string_view dir = rest.substr(0, colon);
    // An empty entry, as in /bin::/usr/bin, conventionally means the current folder; it is
    // skipped.
    if (!dir.empty()) {
      const std::string candidate = std::string(dir) + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

std::optional<std::filesystem::path> openable_folder(const std::filesystem::path& app_data_dir,
                                                     const std::string& path,
                                                     const ChosenFolder& chosen) {
  // A leading "-" would read as an option to the opener; the opener would stop at a NUL.
  if (path.empty() || path.front() == '-' || io::holds_nul(path)) return std::nullopt;
  const std::filesystem::path requested(path);
  if (!requested.is_absolute() || app_data_dir.empty()) return std::nullopt;

  std::error_code error;
  // `canonical` fails for a path that does not exist, which ends in a refusal; the error code
  // keeps it from throwing.
  const std::filesystem::path folder = std::filesystem::canonical(requested, error);
  if (error || !std::filesystem::is_directory(folder, error) || error) return std::nullopt;
  // Judged on the resolved folder: a link cannot lend a chosen folder's trust to another.
  if (chosen && chosen(folder)) return folder;
  // The root must be resolved as well: `folder` no longer contains links, so a data folder reached
  // through one would never match it.
  const std::filesystem::path root = std::filesystem::canonical(app_data_dir, error);
  if (error) return std::nullopt;
  if (!is_inside(folder, root)) return std::nullopt;
  return folder;
}

std::vector<std::string> system_opener() {
  if (on_path("xdg-open")) return {"xdg-open"};
  if (on_path("gio")) return {"gio", "open"};
  return {};
}

bool run_opener(const std::vector<std::string>& opener, const std::string& target) {
  if (opener.empty()) return false;
  std::vector<std::string> args = opener;
  args.push_back(target);
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn. The
  // null pointer ends the vector, as `posix_spawnp` requires.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Collects the child so that it does not stay a zombie; a signal that merely interrupts the wait
  // starts it again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // An opener killed by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool show_folder(const std::filesystem::path& app_data_dir, const std::string& path,
                 const ChosenFolder& chosen) {
  const auto folder = openable_folder(app_data_dir, path, chosen);
  if (!folder) return false;
  return run_opener(system_opener(), folder->string());
}

}  // namespace stowmark
