// The folder copy with its knobs exposed, for the command line (progress) and tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "archive/archive.h"
#include "archive/progress.h"
#include "archive/walk.h"

namespace stowmark::archive {

struct CopySettings {
  Progress progress;
  // Threads copying files; 0 means one per processor.
  size_t threads = 0;
  // Set from another thread to stop the copy early (it then returns false).
  const std::atomic<bool>* cancel = nullptr;
  // Receives the walk of the source the copy worked from, when given.
  std::vector<WalkEntry>* walked = nullptr;
};

bool copy_tree(const std::filesystem::path& source, const std::filesystem::path& target,
               const CopyOptions& options, const CopySettings& settings);

// The walk of `source` copy_tree works from (litter and development leftovers left out), or
// nothing when it cannot be walked.
std::optional<std::vector<WalkEntry>> walk_copy_source(const std::filesystem::path& source);

}  // namespace stowmark::archive
