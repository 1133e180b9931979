// Replacing the program file with a downloaded new version. The download lands in a
// temporary file beside the program (same folder, so the final rename is atomic), is checked
// there, and only then renamed over the program; any failure removes the temporary file and
// leaves the program as it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"

namespace stowmark::update {

// Refuses targets this process must not or cannot replace: missing or not a regular file,
// a file or folder we may not write, or a program the system's package manager installed.
Status check_replaceable(const std::filesystem::path& target);

// A downloaded artefact waiting beside the program; removed unless installed.
class StagedFile {
 public:
  StagedFile() = default;
  explicit StagedFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~StagedFile() { discard(); }
  StagedFile(StagedFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  void discard();
  // Marks the file as moved away (after the rename): nothing to remove any more.
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

struct DownloadListener {
  // The announced length once the server accepted the request; 0 when it announced none.
  std::function<void(uint64_t content_length)> started;
  // Bytes received since the last call (pieces are gathered, so calls stay few).
  std::function<void(uint64_t chunk_length)> progress;
  // The transfer is complete.
  std::function<void()> finished;
};

// The largest program download accepted: the program is far larger than the documents the
// host fetches (net::kMaxResponseBody), but a server must not fill the disk either.
inline constexpr uint64_t kMaxUpdateDownload = uint64_t{512} << 20;

// Downloads `url` into a new temporary file in `folder`. HTTP errors, transport errors,
// transfers shorter than announced and bodies over `max_bytes` are refused.
Result<StagedFile> download_beside(const std::string& url, const std::filesystem::path& folder,
                                   const DownloadListener& listener,
                                   std::chrono::milliseconds timeout, uint64_t max_bytes);

// Makes the staged file executable (0755) and renames it over `target`.
Status replace_program(StagedFile& staged, const std::filesystem::path& target);

}  // namespace stowmark::update
