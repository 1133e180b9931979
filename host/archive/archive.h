// The archive engine behind the commands `package_pack`, `decompress_zip_file`,
// `decompress_addon_zip_file` and `copy_folder_command`, and the `pack`, `extract` and
// `copy` subcommands of the command line.
//
// Every routine is safe to call from several threads at once; each keeps its state to
// itself. Failures are a false result plus a line on standard output or standard error.
// These routines trust their paths: calls from the page go through path_policy.h first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stowmark::archive {

// Zips the tree under `path` (its children at the archive's root) into `final_file_path`,
// leaving out the fixed working files and folders and the named ones. The archive is written
// to a temporary file beside the target and renamed over it at the end; on any failure the
// temporary file is removed, an existing archive stays untouched and the result is false.
bool zip_folders(const std::filesystem::path& path, const std::filesystem::path& final_file_path,
                 const std::vector<std::string>& excluded_folders,
                 const std::vector<std::string>& excluded_files);

struct ExtractOptions {
  std::optional<std::string> path_to_replace = std::nullopt;
  std::optional<std::string> bp_folder_name = std::nullopt;
  std::optional<std::string> rp_folder_name = std::nullopt;
  bool delete_file = false;
  // The add-on variant: sorts the behavior and resource packs under "behavior_packs/" and
  // "resource_packs/" (the folder names are ignored otherwise).
  bool addon = false;
  // A file already where an entry lands, holding the entry's size and CRC-32, is left as it is
  // instead of being written again. Packaging extracts a pack archive kept from the import over
  // the folder it filled the time before, where nearly every file is in place. Only for ZIP
  // archives whose directory pairs with the reader's entries (entries.h); otherwise, and for
  // every other file, the extraction writes as usual.
  bool keep_unchanged = false;
};

// Extracts the ZIP (or RAR or 7z) archive `file_path` into the folder `target`. False when the
// archive cannot be read, or when an entry that should be extracted could not be created or
// written; macOS litter, unsafe names ("..", absolute) and a failed deletion of the archive
// are left out of that count. Also false, with nothing left behind, when the files would not
// fit on the disk or the disk fills up (extract.h tells how).
bool decompress_zip(const std::filesystem::path& file_path, const std::filesystem::path& target,
                    const ExtractOptions& options);

struct CopyOptions {
  std::optional<std::string> path_to_replace = std::nullopt, bp_folder_name = std::nullopt,
                             rp_folder_name = std::nullopt;
};

// Copies the tree under `source` into `target`, leaving out litter and development
// leftovers, rewriting each entry's path relative to `source` as extraction does. False when
// the source does not exist, when `target` lies inside `source`, or when the copy stopped on
// an error ("Error copying folder: ..." on standard error).
bool copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                 const CopyOptions& options);

// Command-line entry: argv after the program name, e.g. {"pack", "dir", "out.zip",
// "--exclude-folder", "db"}. Returns the process exit status: 0 on success, 1 when the
// operation failed, 2 on a usage error; -1 when args[0] is not pack, extract or copy.
int run_archive_cli(const std::vector<std::string>& args);

}  // namespace stowmark::archive
