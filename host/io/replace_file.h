// Replacing a file in one step, for every file the app rewrites (archives, the session, files
// the page writes): the new content goes to a temporary file beside the target and is renamed
// over it only when complete. Readers see the old file or the new one, never half of one, and a
// failed write leaves the old content in place.
//
// The temporary file is ".<name>.tmp-<16 hex digits>" in the target's folder (the same file
// system, so the rename cannot copy), created with 0666 less the umask, or with the mode of the
// file it replaces. It is removed when the writer goes away without committing.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "io/unique_fd.h"

namespace stowmark::io {

class ReplacingFile {
 public:
  // Creates the temporary file; nullopt with `error` set when it cannot be created.
  static std::optional<ReplacingFile> create(const std::filesystem::path& target,
                                             std::error_code& error);
  ~ReplacingFile();
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The temporary file, open for writing (-1 once closed).
  int fd() const { return fd_.get(); }
  // Closes the temporary file; a write error the kernel deferred shows up here.
  std::error_code close();
  // Closes (when still open) and renames the temporary file over the target. On failure the
  // temporary file is removed and the target is untouched.
  std::error_code commit();

 private:
  ReplacingFile(std::filesystem::path target, std::filesystem::path temp, UniqueFd fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;  // empty once renamed or removed
  UniqueFd fd_;
};

// Replaces the content of `target` with `bytes` through a ReplacingFile.
std::error_code replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace stowmark::io
