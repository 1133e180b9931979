// Which paths a call from the page may touch. The commands accept any string from the page,
// so the command table checks their paths here first; command-line use is trusted and skips
// these checks. Every check compares normalised paths (absolute, "..", and symbolic links of
// the existing part resolved), refuses relative and empty paths, and on refusal writes one
// line on standard error and returns false.
#pragma once

#include <filesystem>

namespace stowmark::commands {

// Destinations of extraction and copy: strictly inside "<data folder>/Projects/".
bool page_may_write_into(const std::filesystem::path& app_data_dir,
                         const std::filesystem::path& target);

// The archive that an extraction with `deleteFile` deletes: a file (not a folder) strictly
// inside "<data folder>/Projects/".
bool page_may_delete(const std::filesystem::path& app_data_dir, const std::filesystem::path& file);

// Sources of extraction, copy and packaging: inside "<data folder>/Projects/", or a file or
// folder chosen in an open dialog in this run (or below such a folder).
bool page_may_read_source(const std::filesystem::path& app_data_dir,
                          const std::filesystem::path& source);

// The archive that `package_pack` writes: exactly a path the save dialog returned in this run.
bool page_may_write_archive(const std::filesystem::path& final_file_path);

}  // namespace stowmark::commands
