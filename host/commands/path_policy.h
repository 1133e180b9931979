// Which paths a call from the page may touch. The commands accept any string from the page,
// so the command table checks their paths here first; command-line use is trusted and skips
// these checks. Every check compares normalised paths (absolute, "..", and symbolic links of
// the existing part resolved), refuses relative and empty paths and paths holding a NUL byte,
// and on refusal writes one line on standard error and returns nothing.
//
// A check that allows a path returns the normalised path it judged, and the command acts on
// that path, never on the string it was given: the two can name different files (a NUL byte
// or a symbolic link swapped in between), and only the judged one is known to be allowed.
#pragma once

#include <filesystem>
#include <optional>

namespace stowmark::commands {

// Destinations of extraction and copy: strictly inside "<data folder>/Projects/".
std::optional<std::filesystem::path> checked_destination(const std::filesystem::path& app_data_dir,
                                                         const std::filesystem::path& target);

// The archive that an extraction with `deleteFile` deletes: a file (not a folder) strictly
// inside "<data folder>/Projects/".
std::optional<std::filesystem::path> checked_deletion(const std::filesystem::path& app_data_dir,
                                                      const std::filesystem::path& file);

// Sources of extraction, copy and packaging: inside "<data folder>/Projects/", or a file or
// folder chosen in an open dialog in this run (or below such a folder).
std::optional<std::filesystem::path> checked_source(const std::filesystem::path& app_data_dir,
                                                    const std::filesystem::path& source);

// The archive that `package_pack` writes: exactly a path the save dialog returned in this run.
std::optional<std::filesystem::path> checked_archive_target(
    const std::filesystem::path& final_file_path);

}  // namespace stowmark::commands
