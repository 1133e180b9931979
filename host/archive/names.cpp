/*
 * Matches names byte for byte against fixed tables and cuts paths into components, without
 * touching the file system or keeping state between calls. A rewrite strips the prefix first and
 * then looks for a pack folder in what remains. Rewriting does not judge safety:
 * is_safe_relative_name is a separate call, and it has to see the rewritten name, since stripping
 * can expose a leading slash.
 */
#include "archive/names.h"

#include <array>
#include <ctime>
#include <vector>

#include "base/utf8.h"

namespace stowmark::archive {

namespace {

constexpr std::array<std::string_view, 5> kFixedNames = {
    "world_behavior_pack_history.json", "world_resource_pack_history.json", "level.dat_old",
    ".mcattributes", "README.md"};
constexpr std::array<std::string_view, 3> kFixedFolders = {"node_modules", "target", "build"};
// "*.ts" already covers "*.d.ts"; both are listed because the exclusion table names both.
constexpr std::array<std::string_view, 4> kCopySuffixes = {".ts", ".d.ts", ".zip", ".rar"};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Splits on "/" keeping empty components, so that joining with "/" gives the text back.
std::vector<std::string_view> split_components(std::string_view text) {
  // The parts are views into `text`, which must outlive them. "a//b/" gives "a", "", "b", "", and
  // an empty text gives one empty part.
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
}

// The folder name as whole components; empty ones (a trailing "/") are dropped.
std::vector<std::string_view> folder_components(std::string_view folder) {
  std::vector<std::string_view> parts;
  for (std::string_view part : split_components(folder)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// Byte offset in `name` of the first run of components equal to `folder`, if any.
std::optional<size_t> find_component_run(std::string_view name, std::string_view folder) {
  const auto needle = folder_components(folder);
  // A folder of "" or "/" has no components, and an empty run would match at the start of every
  // name.
  if (needle.empty()) return std::nullopt;
  const auto parts = split_components(name);
  size_t offset = 0;
  // Written as a sum because subtracting would wrap when the name has fewer components than the
  // folder.
  for (size_t i = 0; i + needle.size() <= parts.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < needle.size() && match; ++k) match = parts[i + k] == needle[k];
    if (match) return offset;
    // The extra one steps over the slash. For "x/A/B/f" and folder "A/B", "x" fails, the offset
    // becomes 2, and the run matches there.
    offset += parts[i].size() + 1;
  }
  return std::nullopt;
}

}  // namespace

bool is_fixed_excluded_name(std::string_view name) {
  for (auto fixed : kFixedNames) {
    if (name == fixed) return true;
  }
  return false;
}

bool is_fixed_excluded_folder(std::string_view name) {
  for (auto fixed : kFixedFolders) {
    if (name == fixed) return true;
  }
  return false;
}

bool is_archive_litter(std::string_view entry_name) {
  return contains(entry_name, "__MACOSX/") || contains(entry_name, "/._") ||
         contains(entry_name, ".DS_Store");
}

bool is_copy_excluded(std::string_view name, bool is_folder) {
  if (is_fixed_excluded_name(name)) return true;
  if (contains(name, ".DS_Store") || name.starts_with("._")) return true;
  // These names count for folders only, so a plain file called "build" is kept.
  if (is_folder && (name == "__MACOSX" || is_fixed_excluded_folder(name))) return true;
  for (auto suffix : kCopySuffixes) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

std::string strip_prefix_once(std::string_view name, const std::optional<std::string>& prefix) {
  // The prefix is plain text, not a component: "in/" turns "in/in/a" into "in/a", while "in" would
  // leave "/in/a".
  if (prefix && name.starts_with(*prefix)) name.remove_prefix(prefix->size());
  return std::string(name);
}

std::string apply_addon_rule(std::string_view name, const std::optional<std::string>& bp_folder,
                             const std::optional<std::string>& rp_folder) {
  auto insert_at = [&](size_t offset, std::string_view folder) {
    std::string out;
    out.reserve(name.size() + folder.size());
    // With folder "BP", "x/BP/m.json" has offset 2 and becomes "x/behavior_packs/BP/m.json".
    out.append(name.substr(0, offset)).append(folder).append(name.substr(offset));
    return out;
  };
  if (bp_folder) {
    if (auto at = find_component_run(name, *bp_folder)) return insert_at(*at, "behavior_packs/");
  }
  if (rp_folder) {
    if (auto at = find_component_run(name, *rp_folder)) return insert_at(*at, "resource_packs/");
  }
  return std::string(name);
}

std::string rewrite_entry_name(std::string_view name, const RewriteRules& rules) {
  const std::string stripped = strip_prefix_once(name, rules.path_to_replace);
  return apply_addon_rule(stripped, rules.bp_folder_name, rules.rp_folder_name);
}

bool is_safe_relative_name(std::string_view relative) {
  if (relative.starts_with('/') || relative.starts_with('\\')) return false;
  // The explicit length is needed: built from the literal alone, the view would be empty and be
  // found in every name.
  if (contains(relative, std::string_view("\0", 1))) return false;
  size_t start = 0;
  // Equality is allowed so that the empty component after a trailing separator is still a valid
  // substr; the next start then lies past the end and stops the loop.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    // Only a whole component counts, so "a..b" passes and "a\..\b" is refused.
    if (relative.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8_sequence_length(s + i, text.size() - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

DosDateTime dos_date_time_utc(int64_t unix_seconds) {
  DosDateTime out;
  const std::time_t seconds = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  if (gmtime_r(&seconds, &utc) == nullptr) return out;
  const int year = utc.tm_year + 1900;
  // The year has seven bits, counted from 1980, so 127 (2107) is the last that fits; the early
  // returns leave the defaults of DosDateTime.
  if (year < 1980 || year > 2107) return out;
  // tm_mon counts from 0, the stored month from 1. 2024-03-15 gives 44 << 9 | 3 << 5 | 15, which
  // is 22639.
  out.date = static_cast<uint16_t>(((year - 1980) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday);
  // Seconds are halved to fit five bits: 13:45:31 stores 15 and reads back as 13:45:30.
  out.time = static_cast<uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
  return out;
}

}  // namespace stowmark::archive
