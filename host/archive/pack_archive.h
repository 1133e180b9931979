// A pack's own archive cut out of an imported one (`write_pack_archive`): the entries below one
// folder of the source archive, that folder's name taken off, written into a new ZIP archive.
//
// Entries stored or compressed with DEFLATE in a ZIP source are copied as they are (their
// compressed bytes, CRC, sizes and time stamp; nothing is decompressed), so a world of hundreds
// of MB is written at the speed of a file copy. Entries with other methods (bzip2, LZMA, XZ,
// Zstandard), entries of RAR and 7z sources, and every entry when our directory reader and the
// ZipReader disagree about a ZIP source (entries.h) are decompressed and compressed again with
// DEFLATE, keeping their time stamps. Every name is written as UTF-8 with the UTF-8 flag.
//
// Left out: the pack folder's own entry, macOS litter, symbolic links, entries whose name
// below the pack folder contains one of the excluded strings, and names that are unsafe once
// the folder is taken off (absolute, a ".." component, a backslash), as extraction leaves
// them out.
//
// The archive is written to a temporary file beside the target and renamed over it at the
// end; on failure it is removed, with any folder created for it, and the target is untouched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/progress.h"
#include "base/result.h"

namespace stowmark::archive {

// The name `entry_name` takes in the pack archive of `pack_path` ("" for the whole archive;
// a trailing "/" is ignored), or nullopt when it is left out. A path-component boundary: pack
// "BP" takes "BP/x" but not "BP2/x". `excluded` are plain substrings of the name below the
// pack folder ("db/", "behavior_packs/"); empty ones are ignored.
std::optional<std::string> pack_entry_name(std::string_view entry_name, std::string_view pack_path,
                                           const std::vector<std::string>& excluded);

struct PackArchiveSettings {
  // Bytes of entry content (uncompressed sizes) written so far, of the selected entries' sum.
  Progress progress;
};

Status write_pack_archive(const std::filesystem::path& source, std::string_view pack_path,
                          const std::vector<std::string>& excluded,
                          const std::filesystem::path& target,
                          const PackArchiveSettings& settings = {});

}  // namespace stowmark::archive
