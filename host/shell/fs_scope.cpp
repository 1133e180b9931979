/*
 * Decides whether an absolute path is covered by a list of scope patterns. scope_allows rejects
 * relative paths and those containing "..", then accepts as soon as one pattern does. For each
 * pattern, pattern_allows turns the leading variable or slash into a root folder, requires the
 * path to lie within it, and leaves the rest to match_components, which compares component by
 * component.
 */
#include "shell/fs_scope.h"

#include <fnmatch.h>

#include <optional>

#include "io/paths.h"

namespace stowmark::shell {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_components(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t slash = text.find('/', start);
    const size_t end = slash == std::string::npos ? text.size() : slash;
    // Empty components are dropped, so "a//b/" gives "a" and "b".
    if (end > start) parts.push_back(text.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Glob over whole components: "**" spans zero or more components, anything else is an
// fnmatch pattern for exactly one component (no FNM_PERIOD: dot files are ordinary files).
bool match_components(const std::vector<std::string>& pattern, size_t pi,
                      const std::vector<std::string>& path, size_t si) {
  if (pi == pattern.size()) return si == path.size();
  if (pattern[pi] == "**") {
    for (size_t skip = si; skip <= path.size(); ++skip) {
      if (match_components(pattern, pi + 1, path, skip)) return true;
    }
    return false;
  }
  if (si == path.size()) return false;
  // A component holds no slash, so "*" cannot reach into a subfolder.
  if (fnmatch(pattern[pi].c_str(), path[si].c_str(), 0) != 0) return false;
  return match_components(pattern, pi + 1, path, si + 1);
}

std::optional<fs::path> variable_root(const std::string& name, const ScopeRoots& roots) {
  if (name == "$APPDATA") return roots.app_data;
  if (name == "$APPLOCALDATA") return roots.app_local_data;
  if (name == "$DOWNLOAD") return roots.download;
  return std::nullopt;
}

bool pattern_allows(const std::string& pattern, const ScopeRoots& roots, const fs::path& path) {
  fs::path root;
  std::string rest;
  if (!pattern.empty() && pattern.front() == '$') {
    const size_t slash = pattern.find('/');
    const auto found = variable_root(pattern.substr(0, slash), roots);
    // An unknown variable, or a root that is unset or relative, makes the pattern match nothing
    // instead of being compared against a meaningless folder.
    if (!found || found->empty() || !found->is_absolute()) return false;
    root = *found;
    rest = slash == std::string::npos ? "" : pattern.substr(slash + 1);
  } else if (!pattern.empty() && pattern.front() == '/') {
    root = "/";
    rest = pattern.substr(1);
  } else {
    return false;  // URL forms and relative patterns never name a plain path
  }
  if (!io::is_within(path, root)) return false;
  const std::string relative = path.lexically_relative(root).generic_string();
  // The root itself comes out as "." and becomes an empty list. Bare "$APPDATA" also leaves an
  // empty rest, so it matches exactly that folder.
  const auto path_parts = relative == "." ? std::vector<std::string>{} : split_components(relative);
  return match_components(split_components(rest), 0, path_parts, 0);
}

}  // namespace

bool scope_allows(const std::vector<std::string>& patterns, const ScopeRoots& roots,
                  const fs::path& normalized) {
  if (!normalized.is_absolute()) return false;
  for (const auto& part : normalized) {
    if (part == "..") return false;  // the caller must resolve these; refuse rather than guess
  }
  for (const auto& pattern : patterns) {
    if (pattern_allows(pattern, roots, normalized)) return true;
  }
  return false;
}

const std::vector<std::string>& default_fs_scope() {
  static const std::vector<std::string> patterns{
      "$APPDATA",        "$APPDATA/*",           "$APPDATA/**",      "$APPLOCALDATA",
      "$APPLOCALDATA/*", "$APPLOCALDATA/**",     "$DOWNLOAD",        "$DOWNLOAD/**",
      "$DOWNLOAD/**/**", "$APPDATA/Projects/**", "$APPDATA/logs/**", "file:///**",
  };
  return patterns;
}

const std::vector<std::string>& default_asset_scope() {
  // Two "**" in a row accept the same paths as one, so the first pattern covers the data folder at
  // any depth. The download folder, which the file scope includes, is absent here.
  static const std::vector<std::string> patterns{"$APPDATA/**/**", "$APPDATA/Projects/**"};
  return patterns;
}

}  // namespace stowmark::shell
