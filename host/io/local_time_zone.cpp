/*
 * Turns the /etc/localtime link into a zone name and puts it in TZ. The name is first taken from
 * the link's text alone, then checked against the file system, and any doubt leaves the
 * environment as it was.
 */
#include "io/local_time_zone.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace stowmark::io {

namespace fs = std::filesystem;

namespace {

bool zone_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' || c == '+' ||
         c == '/';
}

}  // namespace

std::optional<std::string> zone_name_from_link(std::string_view target) {
  constexpr std::string_view kFolder = "zoneinfo/";
  const size_t at = target.rfind(kFolder);
  // The folder must be a whole component: "zoneinfo/UTC" passes, "myzoneinfo/UTC" does not.
  if (at == std::string_view::npos || (at > 0 && target[at - 1] != '/')) return std::nullopt;
  const std::string_view name = target.substr(at + kFolder.size());
  if (name.empty()) return std::nullopt;
  size_t start = 0;
  // The bound includes size() so that a trailing slash yields an empty last part and is refused,
  // as in "Europe/".
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    for (const char c : part) {
      if (!zone_name_char(c)) return std::nullopt;
    }
    start = end + 1;
  }
  return std::string(name);
}

std::optional<std::string> local_zone_name(const fs::path& localtime, const fs::path& zone_folder) {
  std::error_code error;
  const fs::path target = fs::read_symlink(localtime, error);
  if (error) return std::nullopt;
  auto name = zone_name_from_link(target.string());
  if (!name) return std::nullopt;
  struct stat linked {};
  struct stat named {};
  // stat follows links, so equal device and inode numbers mean both paths end at the same file,
  // even through an alias.
  if (::stat(localtime.c_str(), &linked) != 0 || !S_ISREG(linked.st_mode) ||
      ::stat((zone_folder / *name).c_str(), &named) != 0 || linked.st_dev != named.st_dev ||
      linked.st_ino != named.st_ino) {
    return std::nullopt;
  }
  return name;
}

void name_local_time_zone() {
  // A TZ that is set but empty also counts as given.
  if (std::getenv("TZ") != nullptr) return;
  const char* tzdir = std::getenv("TZDIR");
  const fs::path zone_folder = tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo";
  if (const auto name = local_zone_name("/etc/localtime", zone_folder)) {
    ::setenv("TZ", name->c_str(), 0);
  }
}

}  // namespace stowmark::io
