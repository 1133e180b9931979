// Archive extraction with its knobs exposed, for the command line (progress) and tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/entries.h"
#include "archive/progress.h"

namespace stowmark::archive {

struct ExtractSettings {
  Progress progress;
  // Threads writing files; 0 means one per processor.
  size_t threads = 0;
  // Bytes free for new files on the file system that holds the existing folder given; nothing
  // when that cannot be told. Empty: the system's answer (statvfs). Tests put in a small disk.
  std::function<std::optional<uint64_t>(const std::filesystem::path& folder)> free_space;
  // The archive's listing when the caller holds it (an import lists an archive before it
  // extracts it; see cached_listing): the entries are then planned from it instead of from a
  // second walk of their headers. Used for a ZIP listing with every header read only.
  std::shared_ptr<const ArchiveListing> listing;
  // Set from another thread to stop the extraction early: no further file is started, and the
  // result is false.
  const std::atomic<bool>* cancel = nullptr;
};

// Guards against archives that would fill the disk ("bombs"):
// - Before anything is written, the declared (uncompressed) sizes of the files to write are
//   summed and compared with the free space at the target; when they do not fit, nothing is
//   written and the result is false.
// - An entry whose data runs past its declared size is cut off there and fails, so the sum
//   above bounds what is written.
// - When a write fails for lack of room (ENOSPC, EDQUOT, EFBIG) the extraction stops, removes
//   the files and folders it created (never one that existed before it started; a file it
//   overwrote stays), keeps the archive even with `delete_file`, and returns false.
bool extract_archive(const std::filesystem::path& file_path, const std::filesystem::path& target,
                     const ExtractOptions& options, const ExtractSettings& settings);

// What becomes of one entry: where below the target folder it lands, or why it is left out
// (macOS litter) or refused (absolute, or climbing out with ".."). Shared with the fuzz target.
struct EntryPlan {
  enum class Fate { kExtract, kLitter, kUnsafe } fate = Fate::kExtract;
  std::string relative;  // the rewritten name
};
EntryPlan plan_entry(const std::string& entry_name, const ExtractOptions& options);

}  // namespace stowmark::archive
