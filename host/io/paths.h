// Path checks shared by everything that acts on a path from outside: the archive routines, the
// command policy and the shell's file services, and where the running program lies. Apart from
// resolving symlinks they only look at the path.
#pragma once

#include <filesystem>
#include <string_view>

namespace stowmark::io {

// True when `text` holds a NUL byte. Such a path is refused wherever one arrives: a check
// judges the whole string ("/a/NEW\0/../b" normalises to "/a/b"), while every system call stops
// at the NUL and acts on another path ("/a/NEW").
bool holds_nul(std::string_view text);

// Absolute, lexically normal form with every existing prefix resolved through symlinks
// (the part that does not exist yet is appended lexically). ".." never survives. A path that
// holds a NUL byte gives the empty path, which every scope and grant check refuses.
std::filesystem::path normalize_path(const std::filesystem::path& path);

// True when `path` equals `root` or lies below it, comparing whole components.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// The program file that is running (/proc/self/exe, symbolic links resolved); empty when the
// kernel does not tell.
std::filesystem::path running_executable();

}  // namespace stowmark::io
