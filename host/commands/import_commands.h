// The commands through which the import reads an archive without holding it: the page lists
// the entries, reads single entries (manifests, texts, images), and has each imported pack's
// entries written into an archive of their own inside the project.
//
// - `list_archive_entries` {filePath} -> the entry names (folders included), in central
//   directory order for ZIP archives, decoded as extraction decodes them.
// - `read_archive_entry` {filePath, name} -> the entry's bytes (a binary answer); rejected
//   when the entry is missing ("not found"), over the read limit, or unreadable.
// - `read_archive_entries` {filePath, names} -> one binary answer of many entries (the layout
//   of channel/batch_answer.h): each entry's bytes, or why it is missing or unreadable; entries
//   past the answer's 64 MiB budget are deferred for a later call.
// - `write_pack_archive` {filePath, packPath, excluded, targetPath} -> true, or a rejection
//   with the reason; sends "archive-progress" events ("pack-archive").
//
// Every failure is a rejection whose text says why (the page shows the import as failed). The
// archive must lie in the projects folder or have been chosen in an open dialog; the pack
// archive must lie inside one project's folder ("<data folder>/Projects/<uuid>/...").
#pragma once

#include <filesystem>
#include <optional>

#include "channel/ipc.h"

namespace stowmark::commands {

channel::IpcResponse list_archive_entries_command(const channel::IpcRequest& request);
channel::IpcResponse read_archive_entry_command(const channel::IpcRequest& request);
channel::IpcResponse read_archive_entries_command(const channel::IpcRequest& request);
channel::IpcResponse write_pack_archive_command(const channel::IpcRequest& request);

// Where a pack archive may be written: a file (not a folder) at least one level below a
// project's folder, "<data folder>/Projects/<uuid>/<...>". The normalised path, or nothing
// (with a "Refused: " line on standard error).
std::optional<std::filesystem::path> checked_pack_archive_target(
    const std::filesystem::path& app_data_dir, const std::filesystem::path& target);

}  // namespace stowmark::commands
