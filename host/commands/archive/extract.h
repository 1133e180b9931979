// Archive extraction with its knobs exposed, for the command line (progress) and tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "commands/archive/archive.h"
#include "commands/archive/progress.h"

namespace stowmark::commands::archive {

struct ExtractSettings {
  Progress progress;
  // Threads writing files; 0 means one per processor.
  size_t threads = 0;
};

bool extract_archive(const std::filesystem::path& file_path, const std::filesystem::path& target,
                     const ExtractOptions& options, const ExtractSettings& settings);

// What becomes of one entry: where below the target folder it lands, or why it is left out
// (macOS litter) or refused (absolute, or climbing out with ".."). Shared with the fuzz target.
struct EntryPlan {
  enum class Fate { kExtract, kLitter, kUnsafe } fate = Fate::kExtract;
  std::string relative;  // the rewritten name
};
EntryPlan plan_entry(const std::string& entry_name, const ExtractOptions& options);

}  // namespace stowmark::commands::archive
