// The folder archiver with its tuning knobs exposed, for the command line (progress) and for
// tests (small limits reach the streamed and ZIP64 paths on small trees).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/progress.h"

namespace stowmark::archive {

struct PackSettings {
  Progress progress;
  // Compression threads; 0 means one per processor.
  size_t threads = 0;
  // Files up to this size are read whole and compressed with libdeflate on the worker
  // threads; larger ones are streamed through zlib in bounded memory.
  size_t whole_file_limit = size_t{16} << 20;
  // Bytes of file data and compressed output held in memory at once (a single file larger
  // than this is still taken, alone).
  size_t memory_budget = size_t{40} << 20;
  bool force_zip64 = false;
};

bool pack_folder(const std::filesystem::path& path, const std::filesystem::path& final_file_path,
                 const std::vector<std::string>& excluded_folders,
                 const std::vector<std::string>& excluded_files, const PackSettings& settings);

}  // namespace stowmark::archive
