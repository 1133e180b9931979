// The folder copy with its knobs exposed, for the command line (progress) and tests.
#pragma once

#include <cstddef>
#include <filesystem>

#include "archive/archive.h"
#include "archive/progress.h"

namespace stowmark::archive {

struct CopySettings {
  Progress progress;
  // Threads copying files; 0 means one per processor.
  size_t threads = 0;
};

bool copy_tree(const std::filesystem::path& source, const std::filesystem::path& target,
               const CopyOptions& options, const CopySettings& settings);

}  // namespace stowmark::archive
