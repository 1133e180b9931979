// The naming rules shared by packing, extraction and folder copy: which names are left out,
// how entry paths are rewritten for import, and which rewritten paths are safe to write.
// Pure functions on strings, so they are easy to test and to fuzz.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stowmark::archive {

// Working files that never reach a submission nor an import (files and folders alike).
bool is_fixed_excluded_name(std::string_view name);
// Folders that are development leftovers ("node_modules", "target", "build").
bool is_fixed_excluded_folder(std::string_view name);

// Extraction litter: a substring test on the stored entry name ("__MACOSX/", "/._",
// ".DS_Store").
bool is_archive_litter(std::string_view entry_name);

// Folder-copy filter on one entry's own name (not its path): the fixed names, the macOS
// litter ("__MACOSX" folders, names starting with "._", ".DS_Store") and the development
// leftovers ("*.ts", "*.d.ts", "*.zip", "*.rar"; "node_modules", "target", "build" folders).
bool is_copy_excluded(std::string_view name, bool is_folder);

struct RewriteRules {
  std::optional<std::string> path_to_replace;
  std::optional<std::string> bp_folder_name;
  std::optional<std::string> rp_folder_name;
};

// Removes `prefix` from the front of `name` once when `name` starts with it.
std::string strip_prefix_once(std::string_view name, const std::optional<std::string>& prefix);

// The add-on rule: inserts "behavior_packs/" before the first run of path components equal
// to the behavior pack's folder name (its own components, so "A/B" matches two), otherwise
// "resource_packs/" before the resource pack's; whole components only, case-sensitive, the
// behavior pack first. A name with no such component is returned unchanged.
std::string apply_addon_rule(std::string_view name, const std::optional<std::string>& bp_folder,
                             const std::optional<std::string>& rp_folder);

// Both steps: the prefix once, then the add-on rule.
std::string rewrite_entry_name(std::string_view name, const RewriteRules& rules);

// True when `relative` may be joined below a target folder: not absolute and no ".."
// component (with "/" and "\" both taken as separators), and no NUL byte.
bool is_safe_relative_name(std::string_view relative);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view text);

// MS-DOS date and time of a UTC instant (seconds since the Unix epoch), two-second
// resolution; 1980-01-01 00:00:00 when the instant cannot be expressed (before 1980 or
// after 2107).
struct DosDateTime {
  uint16_t time = 0;
  uint16_t date = (1 << 5) | 1;
};
DosDateTime dos_date_time_utc(int64_t unix_seconds);

}  // namespace stowmark::archive
